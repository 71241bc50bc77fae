#pragma once

#include <QString>
#include <QUrl>

#include <array>

// The addresses of the web page: each is built in and may be overridden by the section [web] of
// the INI file in the data folder (`kompendor.ini`), one `Key=address` line each. A value that is
// not a full http, https or file address is ignored with one line on standard error, and the
// built-in address stays. A file that is not a regular text file in UTF-8 below `MaxFileSize`
// is not read at all: one line on standard error, and every address stays built in.
class WebAddresses {
public:
    enum Key { PortalUrl, NewsUrl, LegalActsUrl, MapsUrl, TranslatorUrl, DefaultUrl, InvoicesUrl };
    static constexpr int KeyCount = InvoicesUrl + 1;
    static constexpr qint64 MaxFileSize = 64 * 1024;

    // The name of the INI file in the data folder.
    static QString fileName();
    // The name of a key as the INI file spells it.
    static QString keyName(Key key);
    static QUrl builtIn(Key key);

    // The built-in addresses.
    WebAddresses();
    // The built-in addresses overridden by the [web] section of the INI file at `path`; a missing
    // file leaves them all built in.
    static WebAddresses fromIniFile(const QString &path);

    QUrl url(Key key) const { return m_urls[key]; }

private:
    std::array<QUrl, KeyCount> m_urls;
};
