// A check outside the tests, since the build does not need an office suite: every bundled form
// that has fields, filled with values that hold Polish letters and RTF's own characters, must
// convert to PDF with LibreOffice without error, and its text must hold every value.
//
//   check_forms_office        (soffice in PATH; exits 0 when every form passes)
#include "forms/FormFields.h"
#include "forms/FormFill.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

FormFields::Rows values() {
    FormFields::Rows rows;
    rows[QStringLiteral("firma")] = {
        {QStringLiteral("nazwa"), QStringLiteral("Zakład „Żuraw” {s.c.}")},
        {QStringLiteral("ulica"), QStringLiteral("ul. Żeromskiego 5")},
        {QStringLiteral("kod"), QStringLiteral("90-001")},
        {QStringLiteral("miasto"), QStringLiteral("Łódź")},
        {QStringLiteral("nip"), QStringLiteral("5260250274")},
        {QStringLiteral("regon"), QStringLiteral("123456785")},
        {QStringLiteral("reprezentant"), QStringLiteral("Anna Źrebięcka-O'Hara")},
        {QStringLiteral("telefon"), QStringLiteral("42 111 22 33")},
        {QStringLiteral("email"), QStringLiteral("biuro@zuraw.pl")}};
    rows[QStringLiteral("akta")] = {
        {QStringLiteral("nazwiskoimie"), QStringLiteral("Kowalski Jan")},
        {QStringLiteral("pesel"), QStringLiteral("85030712345")},
        {QStringLiteral("dataurodz"), QDate(1985, 3, 7)},
        {QStringLiteral("miejsceurodz"), QStringLiteral("Kraków")},
        {QStringLiteral("imionarodz"), QStringLiteral("Piotr, Maria")},
        {QStringLiteral("miejscezameld"), QStringLiteral("ul. Długa 1\\2, 31-147 Kraków")}};
    rows[QStringLiteral("pracownicy")] = {
        {QStringLiteral("forma"), QStringLiteral("ślusarz-spawacz")},
        {QStringLiteral("datazat"), QDate(2020, 2, 1)},
        {QStringLiteral("datakoncaumowy"), QDate(2027, 1, 31)},
        {QStringLiteral("urlop"), 26}};
    rows[QStringLiteral("kontr")] = {
        {QStringLiteral("nazwa"), QStringLiteral("Biuro Rachunkowe „Saldo”")},
        {QStringLiteral("ulica"), QStringLiteral("al. Jerozolimskie 1")},
        {QStringLiteral("kod"), QStringLiteral("00-950")},
        {QStringLiteral("miasto"), QStringLiteral("Warszawa")},
        {QStringLiteral("nup"), QStringLiteral("1234563218")}};
    return rows;
}

bool convert(const QString &office, const QString &file, const QString &format,
             const QString &folder) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(office, {QStringLiteral("--headless"), QStringLiteral("--convert-to"), format,
                           QStringLiteral("--outdir"), folder, file});
    return process.waitForFinished(120'000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty()) {
        std::fprintf(stderr, "check_forms_office: LibreOffice (soffice) is not installed\n");
        return 2;
    }
    QTemporaryDir work;
    const FormFields::Rows rows = values();
    int forms = 0;
    int failed = 0;
    QDirIterator documents(QStringLiteral(STAGE_DIR), {QStringLiteral("*.rtf")}, QDir::Files,
                           QDirIterator::Subdirectories);
    while (documents.hasNext()) {
        const QString path = documents.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray document = file.readAll();
        const QStringList fields = FormFill::fieldsIn(document);
        if (fields.isEmpty())
            continue;
        ++forms;
        const QString folder = work.filePath(QString::number(forms));
        const QString filled = FormFill::writeNew(folder, QStringLiteral("formularz.rtf"),
                                                  FormFill::fill(document, rows).rtf);
        QStringList problems;
        if (!convert(office, filled, QStringLiteral("pdf"), folder) ||
            !QFile::exists(folder + QStringLiteral("/formularz.pdf")))
            problems << QStringLiteral("no PDF");
        if (!convert(office, filled, QStringLiteral("txt:Text (encoded):UTF8"), folder))
            problems << QStringLiteral("no text");
        QFile text(folder + QStringLiteral("/formularz.txt"));
        const QString written =
            text.open(QIODevice::ReadOnly) ? QString::fromUtf8(text.readAll()) : QString();
        for (const QString &name : fields) {
            const QString value = FormFields::value(*FormFields::find(name), rows);
            if (!written.contains(value))
                problems << QStringLiteral("%1 „%2” missing").arg(name, value);
        }
        std::printf("%s %s%s%s\n", problems.isEmpty() ? "ok  " : "FAIL",
                    qPrintable(QDir(QStringLiteral(STAGE_DIR)).relativeFilePath(path)),
                    problems.isEmpty() ? "" : ": ",
                    qPrintable(problems.join(QStringLiteral("; "))));
        failed += problems.isEmpty() ? 0 : 1;
    }
    std::printf("%d forms, %d failed\n", forms, failed);
    return failed == 0 && forms > 0 ? 0 : 1;
}
