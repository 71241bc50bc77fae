#pragma once

#include "ui/ListPage.h"

class QPushButton;
class QWidget;

// The personnel-file page: the list of files with "Dodaj", "Edytuj" and "Usuń". The commands
// open the global dialog `dodakta` on the current file.
class PersonnelRegister : public ListPage {
    Q_OBJECT
public:
    explicit PersonnelRegister(QWidget *page, QObject *parent = nullptr);

    // Binds the list to the data module's `dakta`; the constructor does so when the data module
    // already exists.
    void bindData();

    QPushButton *btnDodajAkta;
    QPushButton *btnEdytujAkta;
    QPushButton *btnUsunAkta;

    // The commands; each throws on failure.
    void btnDodajAktaClick();
    void btnEdytujAktaClick();
    void btnUsunAktaClick();

private:
    // Deletes the current file, offering to undo it; Ctrl+Delete in the list does the same.
    void removeCurrentFile();
};
