#include "web/WebAddresses.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>

namespace {

struct Setting {
    const char *key;
    const char *address;
};

// The portal ships inside the program, so that it shows at once and without the network.
constexpr Setting settings[WebAddresses::KeyCount] = {
    {"PortalUrl", "qrc:/web/portal.html"},
    {"NewsUrl", "https://www.pap.pl/"},
    {"LegalActsUrl", "https://isap.sejm.gov.pl/"},
    {"MapsUrl", "https://www.google.pl/maps"},
    {"TranslatorUrl", "https://translate.google.pl/"},
    {"DefaultUrl", "https://www.google.pl/"},
    {"InvoicesUrl", "https://ap.ksef.mf.gov.pl/web/"},
};

// A setting is a full address that the browser can load: a web address with its host, or a
// local file.
bool isFullAddress(const QUrl &url) {
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https")
        return !url.host().isEmpty();
    if (scheme == u"file")
        return !url.path().isEmpty();
    return false;
}

QString unquoted(const QString &value) {
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return value.mid(1, value.size() - 2);
    return value;
}

// Text of an INI file: no control characters but line ends and tabs.
bool isText(const QString &text) {
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        return c.category() == QChar::Other_Control && c != u'\n' && c != u'\r' && c != u'\t';
    });
}

void warn(const QString &where, int line, const QString &text) {
    qWarning().noquote() << QStringLiteral("%1, wiersz %2: %3").arg(where).arg(line).arg(text);
}

} // namespace

QString WebAddresses::fileName() {
    return QStringLiteral("kompendor.ini");
}

QString WebAddresses::keyName(Key key) {
    return QLatin1String(settings[key].key);
}

QUrl WebAddresses::builtIn(Key key) {
    return QUrl(QLatin1String(settings[key].address));
}

WebAddresses::WebAddresses() {
    for (int key = 0; key < KeyCount; ++key)
        m_urls[key] = builtIn(Key(key));
}

WebAddresses WebAddresses::fromIniFile(const QString &path) {
    WebAddresses addresses;
    const QFileInfo info(path);
    if (!info.exists())
        return addresses;
    const QString where = info.fileName();
    const auto refuse = [&where](const QString &why) {
        qWarning().noquote() << QStringLiteral("%1: %2; zostają adresy wbudowane").arg(where, why);
    };
    // Only a regular file is read, and not a large one: a pipe would keep the start waiting, a
    // device would fill the memory.
    if (!info.isFile()) {
        refuse(QStringLiteral("nie można odczytać pliku: to nie jest zwykły plik"));
        return addresses;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        refuse(QStringLiteral("nie można odczytać pliku (%1)").arg(file.errorString()));
        return addresses;
    }
    const QByteArray bytes = file.read(MaxFileSize);
    if (bytes.size() >= MaxFileSize) {
        refuse(QStringLiteral("plik jest większy niż %1 KB").arg(MaxFileSize / 1024));
        return addresses;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder drops a leading byte-order mark, as Notepad writes one.
    const QString text = decoder(bytes);
    if (decoder.hasError() || !isText(text)) {
        refuse(QStringLiteral("plik nie jest tekstem w UTF-8"));
        return addresses;
    }

    // Section and key names are matched without regard to case, as INI files are on Windows.
    bool inWeb = false;
    const QStringList lines = text.split(u'\n');
    for (int index = 0; index < lines.size(); ++index) {
        const QString line = lines[index].trimmed();
        const int number = index + 1;
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inWeb = line.compare(QStringLiteral("[web]"), Qt::CaseInsensitive) == 0;
            if (!line.endsWith(u']')) {
                warn(where, number,
                     QStringLiteral("nagłówek sekcji „%1” bez „]”; wiersze do następnej sekcji "
                                    "pominięte")
                         .arg(line));
            }
            continue;
        }
        if (!inWeb)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) {
            warn(where, number, QStringLiteral("wiersz bez znaku „=” w sekcji [web] pominięty"));
            continue;
        }
        const QString name = line.left(equals).trimmed();
        const QString value = unquoted(line.mid(equals + 1).trimmed());
        int key = 0;
        while (key < KeyCount && name.compare(keyName(Key(key)), Qt::CaseInsensitive) != 0)
            ++key;
        if (key == KeyCount) {
            warn(where, number,
                 QStringLiteral("nieznany klucz „%1” w sekcji [web] pominięty").arg(name));
            continue;
        }
        const QUrl url(value, QUrl::TolerantMode);
        if (!isFullAddress(url)) {
            warn(where, number,
                 QStringLiteral("%1: „%2” nie jest pełnym adresem http, https ani file; zostaje "
                                "adres wbudowany")
                     .arg(keyName(Key(key)), value));
            continue;
        }
        addresses.m_urls[key] = url;
    }
    return addresses;
}
