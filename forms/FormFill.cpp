#include "forms/FormFill.h"

#include "data/DbError.h"
#include "forms/RtfText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace FormFill {

namespace {

// The guillemets around a field name, as the build escapes them.
constexpr char opening[] = "\\u171\\'ab";
constexpr char closing[] = "\\u187\\'bb";
constexpr qsizetype openingSize = sizeof opening - 1;
constexpr qsizetype closingSize = sizeof closing - 1;

bool isLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The end of the field name that starts at `from` ("Group.Name" and the closing guillemet), or
// -1 when what follows an opening guillemet is no field.
qsizetype nameEnd(const QByteArray &rtf, qsizetype from) {
    qsizetype i = from;
    while (i < rtf.size() && isLetter(rtf[i]))
        ++i;
    if (i == from || i >= rtf.size() || rtf[i] != '.')
        return -1;
    const qsizetype nameStart = ++i;
    while (i < rtf.size() && isLetter(rtf[i]))
        ++i;
    if (i == nameStart || !QByteArrayView(rtf).sliced(i).startsWith(closing))
        return -1;
    return i;
}

// Calls `found(start, nameStart, nameEnd)` for each field, `start` being its opening guillemet.
template <typename Found> void forEachField(const QByteArray &rtf, Found found) {
    qsizetype at = 0;
    while ((at = rtf.indexOf(opening, at)) >= 0) {
        const qsizetype nameStart = at + openingSize;
        const qsizetype end = nameEnd(rtf, nameStart);
        if (end < 0) {
            at = nameStart;
            continue;
        }
        found(at, nameStart, end);
        at = end + closingSize;
    }
}

QByteArray rtfText(const QString &text) {
    return QByteArray::fromStdString(RtfText::escaped(text.toStdU32String()));
}

// At most this many bytes of UTF-8 from each part, so that a whole name with its numbering stays
// within the 255 bytes that file systems allow.
constexpr qsizetype kPartBytes = 100;

QString safeFilePart(const QString &text) {
    QString part;
    for (const char32_t c : text.toUcs4()) {
        // Marks that change how a name reads (U+202E turns "fdp.exe" around) are left out.
        if (QChar::category(c) == QChar::Other_Format)
            continue;
        const bool forbidden =
            c < 0x20 || c == 0x7f || QStringView(u"/\\:*?\"<>|").contains(QChar(c));
        part += forbidden ? QString(u' ') : QString::fromUcs4(&c, 1);
    }
    part = part.simplified();
    // No name of dots alone ("..") and none hidden by a leading dot.
    while (part.startsWith(u'.'))
        part = part.mid(1).trimmed();
    // Cut by bytes, never inside a character.
    QString cut;
    qsizetype bytes = 0;
    for (const char32_t c : part.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        bytes += one.toUtf8().size();
        if (bytes > kPartBytes)
            break;
        cut += one;
    }
    return cut.trimmed();
}

} // namespace

QString blank() {
    return QStringLiteral("…………");
}

QStringList fieldsIn(const QByteArray &rtf) {
    QStringList names;
    forEachField(rtf, [&](qsizetype, qsizetype start, qsizetype end) {
        const QString name = QString::fromLatin1(rtf.mid(start, end - start));
        if (!names.contains(name))
            names << name;
    });
    return names;
}

bool hasFields(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool found = false;
    forEachField(file.readAll(), [&](qsizetype, qsizetype, qsizetype) { found = true; });
    return found;
}

QList<FormFields::Record> recordsNeeded(const QStringList &fields) {
    QList<FormFields::Record> records;
    for (const QString &name : fields) {
        const FormFields::Record record = FormFields::recordOf(name);
        if (record != FormFields::Record::Firm && !records.contains(record))
            records << record;
    }
    return records;
}

Result fill(const QByteArray &rtf, const FormFields::Rows &rows) {
    Result result;
    result.rtf.reserve(rtf.size() + rtf.size() / 8);
    const QByteArray empty = rtfText(blank());
    qsizetype copied = 0;
    forEachField(rtf, [&](qsizetype start, qsizetype nameStart, qsizetype nameEnd) {
        const QString name = QString::fromLatin1(rtf.mid(nameStart, nameEnd - nameStart));
        const FormFields::Field *field = FormFields::find(name);
        const QString value = field ? FormFields::value(*field, rows) : QString();
        result.rtf.append(QByteArrayView(rtf).sliced(copied, start - copied));
        if (value.isEmpty()) {
            result.rtf += empty;
            const QString caption = field ? field->caption : name;
            if (!result.blank.contains(caption))
                result.blank << caption;
        } else {
            result.rtf += rtfText(value);
        }
        copied = nameEnd + closingSize;
    });
    result.rtf.append(QByteArrayView(rtf).sliced(copied));
    return result;
}

QString fileName(const QString &document, const QString &name, const QDate &day) {
    QStringList parts{safeFilePart(document)};
    if (const QString person = safeFilePart(name); !person.isEmpty())
        parts << person;
    parts << day.toString(Qt::ISODate);
    return parts.join(QStringLiteral(" – ")) + QStringLiteral(".rtf");
}

QString writeNew(const QString &folder, const QString &fileName, const QByteArray &bytes) {
    // A link there would take a filled form, with its personal data, to wherever it points.
    if (QFileInfo(folder).isSymLink())
        throw DbError(QStringLiteral("Folder „%1” jest dowiązaniem do innego miejsca: program nie "
                                     "zapisze w nim wypełnionego dokumentu. Usuń to dowiązanie, a "
                                     "program założy zwykły folder.")
                          .arg(QDir::toNativeSeparators(folder)));
    if (!QDir().mkpath(folder))
        throw DbError(
            QStringLiteral("Nie mogę utworzyć folderu „%1”").arg(QDir::toNativeSeparators(folder)));
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    for (int number = 1;; ++number) {
        const QString name =
            number == 1 ? fileName : QStringLiteral("%1 (%2)%3").arg(base).arg(number).arg(suffix);
        const QString path = QDir(folder).filePath(name);
        QFile file(path);
        // Opening only a file that does not exist yet: two fills at once never share a name.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists())
                continue;
            throw DbError(QStringLiteral("Nie mogę zapisać pliku „%1”: %2")
                              .arg(QDir::toNativeSeparators(path), file.errorString()));
        }
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            const QString reason = file.errorString();
            file.close();
            file.remove();
            throw DbError(QStringLiteral("Nie mogę zapisać pliku „%1”: %2")
                              .arg(QDir::toNativeSeparators(path), reason));
        }
        return path;
    }
}

} // namespace FormFill
