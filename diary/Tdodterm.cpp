#include "diary/Tdodterm.h"

#include "data/DataSource.h"
#include "data/Dataset.h"
#include "ui/DbDatePicker.h"
#include "ui/DbEdit.h"
#include "ui/Fonts.h"
#include "ui/ShowMessage.h"

#include <QGridLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QTime>

Tdodterm::Tdodterm(DataSource *source, QWidget *parent)
    : RecordDialog(QStringLiteral("dodterm"), QStringLiteral("Wpis w terminarzu"), QSize(420, 200),
                   false, parent)
    , pickerData(new DbDatePicker(body()))
    , editGodzina(new DbEdit(body()))
    , editOpis(new DbEdit(body()))
    , m_source(source) {
    setFont(fontOf(QStringLiteral("Tahoma"), 11, font()));
    pickerData->setObjectName(QStringLiteral("pickerData"));
    editGodzina->setObjectName(QStringLiteral("editGodzina"));
    editGodzina->setPlaceholderText(QStringLiteral("GG:MM"));
    editOpis->setObjectName(QStringLiteral("editOpis"));

    auto *grid = new QGridLayout(body());
    grid->addWidget(addLabel(QStringLiteral("Data"), pickerData), 0, 0);
    grid->addWidget(addLabel(QStringLiteral("Godzina (nieobowiązkowa)"), editGodzina), 0, 1);
    grid->addWidget(pickerData, 1, 0);
    grid->addWidget(editGodzina, 1, 1);
    grid->addWidget(addLabel(QStringLiteral("Treść"), editOpis), 2, 0, 1, 2);
    grid->addWidget(editOpis, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);

    pickerData->bind(source, QStringLiteral("DATA"));
    editGodzina->bind(source, QStringLiteral("GODZINA"));
    editOpis->bind(source, QStringLiteral("OPIS"));
}

void Tdodterm::btnOkClick() {
    Dataset *entries = m_source->dataset();
    m_source->takeEditorValues();
    if (entries->fieldValue(QStringLiteral("DATA")).isNull()) {
        showMessage(QStringLiteral("Podaj datę wpisu"));
        return;
    }
    const QString time = entries->fieldValue(QStringLiteral("GODZINA")).toString().trimmed();
    if (!time.isEmpty()) {
        // Hours are typed with or without the leading zero ("9:30") and stored with it.
        static const QRegularExpression form(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
        const QRegularExpressionMatch parts = form.match(time);
        const QTime typed = parts.hasMatch()
                                ? QTime(parts.captured(1).toInt(), parts.captured(2).toInt())
                                : QTime();
        if (!typed.isValid()) {
            showMessage(QStringLiteral("Podaj godzinę w postaci GG:MM, na przykład 09:30"));
            return;
        }
        entries->setFieldValue(QStringLiteral("GODZINA"), typed.toString(QStringLiteral("HH:mm")));
    }
    if (entries->fieldValue(QStringLiteral("OPIS")).toString().trimmed().isEmpty()) {
        showMessage(QStringLiteral("Wpisz treść wpisu"));
        return;
    }
    postAndClose(entries);
}

void Tdodterm::btnAnulujClick() {
    cancelAndClose(m_source->dataset());
}
