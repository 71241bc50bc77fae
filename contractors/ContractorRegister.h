#pragma once

#include "ui/ListPage.h"

#include <QMetaObject>
#include <QString>

#include <functional>
#include <vector>

class DocumentFolderPanel;

// The contractor page: the list of contractors (`qkontr` through `dkontr`) with "Dodaj",
// "Edytuj" and "Usuń", and at its right the document folder of the current contractor, which
// follows the contractor however the list moves. The dialog is the global `dodajkontr`.
class ContractorRegister : public ListPage {
    Q_OBJECT
public:
    // `contractorFolder` gives the contractors' folder (`rodo`), asked each time a folder is
    // named.
    ContractorRegister(QWidget *page, std::function<QString()> contractorFolder,
                       QObject *parent = nullptr);

    // The contractors' folder is a network share, which the program never makes.
    void setSharedFolder(bool shared);

    // Binds the list to the data module; the constructor does so when the module exists.
    void bindData();

    // The folder of the current contractor; empty while none is current or the current one is
    // new and has no key yet.
    QString currentFolder() const;

    DbGrid *DBGrid6;
    QPushButton *btnDodajKontr;
    QPushButton *btnEdytujKontr;
    QPushButton *btnUsunKontr;
    DocumentFolderPanel *PanelRodo;

    // The commands; each throws on failure.
    void btnDodajKontrClick();
    void btnEdytujKontrClick();
    void btnUsunKontrClick();
    // A click on a contractor's row: makes its folder and shows it read afresh.
    void DBGrid6CellClick();
    // A double click opens the contractor as "Edytuj" does.
    void DBGrid6DblClick();

private:
    void followCurrent();
    QString currentName() const;
    void markStored();
    // Deletes the current contractor, offering to undo it; Ctrl+Delete in the list does the same.
    void removeCurrentContractor();
    void offerFileBack(const QString &filePath, const QString &pathInTrash);

    std::function<QString()> m_contractorFolder;
    std::vector<QMetaObject::Connection> m_following;
    // Whether the row being stored is a new contractor, and an edited one's name before.
    bool m_adding = false;
    QString m_nameBefore;
};
