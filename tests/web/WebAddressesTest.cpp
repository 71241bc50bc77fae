#include "web/WebAddresses.h"
#include "tests/common/WarningLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

// The address settings: the built-in addresses and their overrides from the [web] section of the
// INI file beside the program, malformed ones included.
class WebAddressesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_warnings = std::make_unique<WarningLog>(); }
    void cleanupTestCase() { m_warnings.reset(); }
    void builtIn();
    void iniFile_data();
    void iniFile();
    void notARegularFile_data();
    void notARegularFile();

private:
    std::unique_ptr<WarningLog> m_warnings;
};

void WebAddressesTest::builtIn() {
    const WebAddresses addresses;
    for (int key = 0; key < WebAddresses::KeyCount; ++key) {
        const QUrl url = addresses.url(WebAddresses::Key(key));
        QCOMPARE(url, WebAddresses::builtIn(WebAddresses::Key(key)));
        if (key == WebAddresses::PortalUrl) {
            // The portal ships inside the program.
            QCOMPARE(url.scheme(), QStringLiteral("qrc"));
            QVERIFY(QFile::exists(u':' + url.path()));
        } else {
            QCOMPARE(url.scheme(), QStringLiteral("https"));
            QVERIFY2(url.host().endsWith(QStringLiteral(".pl")), qPrintable(url.toString()));
        }
    }
    // No file: every address is built in, and nothing is said.
    const WebAddresses none = WebAddresses::fromIniFile(QStringLiteral("/nonexistent/k.ini"));
    for (int key = 0; key < WebAddresses::KeyCount; ++key)
        QCOMPARE(none.url(WebAddresses::Key(key)), addresses.url(WebAddresses::Key(key)));
}

void WebAddressesTest::iniFile_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("key");            // the one setting whose address may change
    QTest::addColumn<QString>("expected");   // its address; empty: the built-in one
    QTest::addColumn<QStringList>("errors"); // the lines on standard error

    const auto malformed = [](const QString &value) {
        return QStringList{QStringLiteral("kompendor.ini, wiersz 2: NewsUrl: „%1” nie jest pełnym "
                                          "adresem http, https ani file; zostaje adres wbudowany")
                               .arg(value)};
    };
    QTest::newRow("override") << QByteArray("[web]\nNewsUrl=https://wiadomosci.example.pl/\n")
                              << int(WebAddresses::NewsUrl)
                              << QStringLiteral("https://wiadomosci.example.pl/") << QStringList();
    QTest::newRow("invoices") << QByteArray("[web]\nInvoicesUrl=https://faktury.example.pl/\n")
                              << int(WebAddresses::InvoicesUrl)
                              << QStringLiteral("https://faktury.example.pl/") << QStringList();
    QTest::newRow("a portal of the firm's own on a shared disk")
        << QByteArray("[web]\nPortalUrl=file:///srv/firma/portal.html\n")
        << int(WebAddresses::PortalUrl) << QStringLiteral("file:///srv/firma/portal.html")
        << QStringList();
    QTest::newRow("Windows file: mark, CRLF, comments, quotes, any case")
        << QByteArray("\xEF\xBB\xBF; mapy firmy\r\n[Web]\r\n# dojazd\r\n mapsurl = "
                      "\"https://mapy.example.pl/?q=Krak\xC3\xB3w\"\r\n")
        << int(WebAddresses::MapsUrl) << QStringLiteral("https://mapy.example.pl/?q=Kraków")
        << QStringList();
    QTest::newRow("other sections are not read")
        << QByteArray("[inne]\nNewsUrl=https://x.example.pl/\n[web]\n")
        << int(WebAddresses::NewsUrl) << QString() << QStringList();
    QTest::newRow("no scheme") << QByteArray("[web]\nNewsUrl=www.pap.pl\n")
                               << int(WebAddresses::NewsUrl) << QString()
                               << malformed(QStringLiteral("www.pap.pl"));
    QTest::newRow("script") << QByteArray("[web]\nNewsUrl=javascript:alert(1)\n")
                            << int(WebAddresses::NewsUrl) << QString()
                            << malformed(QStringLiteral("javascript:alert(1)"));
    QTest::newRow("no host") << QByteArray("[web]\nNewsUrl=https://\n")
                             << int(WebAddresses::NewsUrl) << QString()
                             << malformed(QStringLiteral("https://"));
    QTest::newRow("empty") << QByteArray("[web]\nNewsUrl=\n") << int(WebAddresses::NewsUrl)
                           << QString() << malformed(QString());
    QTest::newRow("unknown key and a line without a value")
        << QByteArray("[web]\nNewsAddress=https://x.example.pl/\nNewsUrl\n")
        << int(WebAddresses::NewsUrl) << QString()
        << QStringList{QStringLiteral("kompendor.ini, wiersz 2: nieznany klucz „NewsAddress” w "
                                      "sekcji [web] pominięty"),
                       QStringLiteral("kompendor.ini, wiersz 3: wiersz bez znaku „=” w sekcji "
                                      "[web] pominięty")};
    QTest::newRow("a section header without its bracket")
        << QByteArray("[web\nNewsUrl=https://x.example.pl/\n") << int(WebAddresses::NewsUrl)
        << QString()
        << QStringList{QStringLiteral("kompendor.ini, wiersz 1: nagłówek sekcji „[web” bez „]”; "
                                      "wiersze do następnej sekcji pominięte")};
    const QStringList notRead{QStringLiteral("kompendor.ini: plik nie jest tekstem w UTF-8; "
                                             "zostają adresy wbudowane")};
    QTest::newRow("binary: one line, nothing read")
        << QByteArrayLiteral("\x7F"
                             "ELF\x02\x01\x01\0\0\0\n[web]\nNewsUrl=https://x.example.pl/\n"
                             "\x1B[2J\n\n\n")
        << int(WebAddresses::NewsUrl) << QString() << notRead;
    QTest::newRow("not UTF-8") << QByteArray("[web]\nNewsUrl=https://x.example.pl/?q=Krak\xF3w\n")
                               << int(WebAddresses::NewsUrl) << QString() << notRead;
    QTest::newRow("too large: one line, nothing read")
        << QByteArray("[web]\nNewsUrl=https://x.example.pl/\n") + QByteArray(64 * 1024, ';')
        << int(WebAddresses::NewsUrl) << QString()
        << QStringList{QStringLiteral("kompendor.ini: plik jest większy niż 64 KB; zostają "
                                      "adresy wbudowane")};
    QTest::newRow("just below the limit")
        << QByteArray("[web]\nNewsUrl=https://x.example.pl/\n;") + QByteArray(64 * 1024 - 40, ';')
        << int(WebAddresses::NewsUrl) << QStringLiteral("https://x.example.pl/") << QStringList();
}

void WebAddressesTest::iniFile() {
    QFETCH(QByteArray, ini);
    QFETCH(int, key);
    QFETCH(QString, expected);
    QFETCH(QStringList, errors);

    QTemporaryDir folder;
    const QString path = folder.filePath(WebAddresses::fileName());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ini);
    file.close();

    m_warnings->clear();
    const WebAddresses addresses = WebAddresses::fromIniFile(path);
    QCOMPARE(m_warnings->lines(), errors);
    for (int other = 0; other < WebAddresses::KeyCount; ++other) {
        const bool changed = other == key && !expected.isEmpty();
        QCOMPARE(addresses.url(WebAddresses::Key(other)),
                 changed ? QUrl(expected) : WebAddresses::builtIn(WebAddresses::Key(other)));
    }
}

void WebAddressesTest::notARegularFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << QStringLiteral("folder");
    QTest::newRow("a named pipe: reading it would wait for ever") << QStringLiteral("pipe");
    QTest::newRow("a link to an endless device") << QStringLiteral("zero");
    QTest::newRow("a file its user may not read") << QStringLiteral("unreadable");
}

void WebAddressesTest::notARegularFile() {
    QFETCH(QString, kind);
    QTemporaryDir folder;
    const QString path = folder.filePath(WebAddresses::fileName());
    if (kind == QStringLiteral("folder"))
        QVERIFY(QDir().mkdir(path));
    else if (kind == QStringLiteral("pipe"))
        QCOMPARE(::mkfifo(path.toUtf8().constData(), 0600), 0);
    else if (kind == QStringLiteral("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    if (kind == QStringLiteral("unreadable")) {
        if (::geteuid() == 0)
            QSKIP("root reads any file");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[web]\nNewsUrl=https://x.example.pl/\n");
        file.close();
        QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
    }
    m_warnings->clear();
    const WebAddresses addresses = WebAddresses::fromIniFile(path);
    QCOMPARE(m_warnings->lines().size(), 1);
    const QString line = m_warnings->lines()[0];
    if (kind == QStringLiteral("unreadable"))
        QVERIFY2(line.startsWith(QStringLiteral("kompendor.ini: nie można odczytać pliku (")),
                 qPrintable(line));
    else
        QCOMPARE(line, QStringLiteral("kompendor.ini: nie można odczytać pliku: to nie jest "
                                      "zwykły plik; zostają adresy wbudowane"));
    QCOMPARE(addresses.url(WebAddresses::NewsUrl), WebAddresses::builtIn(WebAddresses::NewsUrl));
}

QTEST_GUILESS_MAIN(WebAddressesTest)
#include "WebAddressesTest.moc"
