#pragma once

#include <QTranslator>

// Polish for the texts that Qt's Polish catalogue leaves in English (the print dialog's newer
// options and its printer properties, among others) and for the program's own translatable
// texts (the memo fields' context menu). Installed beneath Qt's catalogues, it answers only
// where they have nothing.
class PolishTexts : public QTranslator {
    Q_OBJECT
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText,
                      const char *disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }
};
