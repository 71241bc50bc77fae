#include "forms/DocumentFill.h"

#include "data/DbError.h"
#include "forms/FillQuestions.h"
#include "forms/FormFill.h"
#include "forms/FormRecords.h"
#include "forms/RecordPicker.h"
#include "staff/Clock.h"
#include "ui/ShowMessage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace DocumentFill {

namespace {

QByteArray readDocument(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("Nie mogę odczytać dokumentu „%1”: %2")
                          .arg(QDir::toNativeSeparators(path), file.errorString()));
    return file.readAll();
}

// The user's choice of one record, or none when there is nothing to choose or it was cancelled.
std::optional<FormRecords::Choice> choose(FormFields::Record record, Connection *staff,
                                          QWidget *parent) {
    const bool person = record == FormFields::Record::Person;
    const QList<FormRecords::Choice> choices =
        person ? FormRecords::people(staff) : FormRecords::contractors(staff);
    if (choices.isEmpty()) {
        showMessage(person ? QStringLiteral("Nie ma żadnego pracownika ani akt osobowych")
                           : QStringLiteral("Nie ma żadnego kontrahenta"));
        return std::nullopt;
    }
    QStringList captions;
    for (const FormRecords::Choice &choice : choices)
        captions << choice.caption;
    const int chosen =
        RecordPicker::choose(person ? QStringLiteral("Wybierz pracownika lub akta osobowe")
                                    : QStringLiteral("Wybierz kontrahenta"),
                             captions, parent);
    if (chosen < 0)
        return std::nullopt;
    return choices[chosen];
}

} // namespace

QString folderIn(const QString &dataFolder) {
    return QDir(dataFolder).filePath(QStringLiteral("wypelnione"));
}

QString run(const QString &documentPath, Connection *staff, const QString &dataFolder,
            const std::function<void(const QString &)> &open, QWidget *parent) {
    const QByteArray document = readDocument(documentPath);
    const QStringList fields = FormFill::fieldsIn(document);
    if (fields.isEmpty()) {
        showMessage(QStringLiteral("Ten dokument nie ma pól do wypełnienia danymi"));
        return {};
    }

    FormFields::Rows rows;
    QString name;
    for (const FormFields::Record record : FormFill::recordsNeeded(fields)) {
        const std::optional<FormRecords::Choice> choice = choose(record, staff, parent);
        if (!choice)
            return {};
        FormRecords::readChoice(staff, *choice, rows);
        if (name.isEmpty())
            name = choice->name;
    }
    FormRecords::readFirm(staff, rows);
    if (name.isEmpty())
        name = FormFields::value(*FormFields::find(QStringLiteral("Firma.Nazwa")), rows);
    if (!FillQuestions::ask(fields, rows, Clock::currentDate(), parent))
        return {};

    const FormFill::Result filled = FormFill::fill(document, rows);
    const QString path = FormFill::writeNew(
        folderIn(dataFolder),
        FormFill::fileName(QFileInfo(documentPath).completeBaseName(), name, Clock::currentDate()),
        filled.rtf);
    // Told before the document opens: a failure of the opener, which comes later, then has a
    // message box of its own rather than one stacked over this one.
    if (!filled.blank.isEmpty())
        showMessage(QStringLiteral("Brak danych dla pól: %1. W dokumencie zostały kropki do "
                                   "uzupełnienia ręcznie.")
                        .arg(filled.blank.join(QStringLiteral(", "))));
    open(path);
    return path;
}

} // namespace DocumentFill
