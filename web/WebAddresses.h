#pragma once

#include <QString>
#include <QUrl>

#include <array>

// The addresses of the web page: each is built in and may be overridden by the section [web] of
// the INI file beside the program (`kompendor.ini`), one `Key=address` line each. A value that is
// not a full http, https or file address is ignored with one line on standard error, and the
// built-in address stays.
class WebAddresses {
public:
    enum Key { PortalUrl, NewsUrl, LegalActsUrl, MapsUrl, TranslatorUrl, DefaultUrl, InvoicesUrl };
    static constexpr int KeyCount = InvoicesUrl + 1;

    // The name of the INI file in the program folder.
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
