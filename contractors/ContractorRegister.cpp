#include "contractors/ContractorRegister.h"

#include "contractors/ContractorFolder.h"
#include "contractors/DocumentFolderPanel.h"
#include "contractors/Tdodajkontr.h"
#include "data/DataSource.h"
#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/Tdm.h"
#include "ui/Command.h"
#include "ui/DbGrid.h"
#include "ui/FileListBox.h"
#include "ui/RecordUndo.h"
#include "ui/UndoBar.h"

#include <QDir>
#include <QFileInfo>

ContractorRegister::ContractorRegister(QWidget *page, std::function<QString()> contractorFolder,
                                       QObject *parent)
    : ListPage(page, QStringLiteral("DBGrid6"), QStringLiteral("Kontrahenci"),
               {{QStringLiteral("NAZWA"), QString(), 355},
                {QStringLiteral("ULICA"), QString(), 255},
                {QStringLiteral("KOD"), QString(), 77},
                {QStringLiteral("MIASTO"), QString(), 155},
                {QStringLiteral("NUP"), QStringLiteral("NIP"), 66},
                {QStringLiteral("REGON"), QString(), 66},
                {QStringLiteral("TELEFON"), QString(), 99},
                {QStringLiteral("FAX"), QString(), 99},
                {QStringLiteral("BANK"), QString(), 155},
                {QStringLiteral("NRRACH"), QString(), 155}},
               parent)
    , DBGrid6(grid())
    , PanelRodo(new DocumentFolderPanel(page))
    , m_contractorFolder(std::move(contractorFolder)) {
    setObjectName(QStringLiteral("contractorRegister"));
    btnDodajKontr = addButton(QStringLiteral("btnDodajKontr"), QStringLiteral("Dodaj"),
                              [this] { btnDodajKontrClick(); });
    btnEdytujKontr = addButton(QStringLiteral("btnEdytujKontr"), QStringLiteral("Edytuj"),
                               [this] { btnEdytujKontrClick(); });
    btnUsunKontr = addButton(QStringLiteral("btnUsunKontr"), QStringLiteral("Usuń"),
                             [this] { btnUsunKontrClick(); });
    addSidePanel(PanelRodo);
    // The grid runs its clicks through the command wrapper already.
    connect(DBGrid6, &DbGrid::cellClicked, this, [this] { DBGrid6CellClick(); });
    connect(DBGrid6, &DbGrid::doubleClicked, this, [this] { DBGrid6DblClick(); });
    DBGrid6->setRemover([this] { removeCurrentContractor(); });
    connect(PanelRodo, &DocumentFolderPanel::fileTrashed, this, &ContractorRegister::offerFileBack);
    if (dm)
        bindData();
}

void ContractorRegister::setSharedFolder(bool shared) {
    PanelRodo->setFolderOnShare(shared);
}

void ContractorRegister::bindData() {
    bindGrid(dm->dkontr);
    for (const QMetaObject::Connection &connection : m_following)
        disconnect(connection);
    // Every way the current contractor can change: a move, a delete, a new one stored or
    // dropped, the list read again.
    Dataset *contractors = dm->qkontr;
    const auto follow = [this] { followCurrent(); };
    m_following = {
        connect(contractors, &Dataset::currentChanged, this, follow),
        connect(contractors, &Dataset::stateChanged, this,
                [this](Dataset::State state) {
                    m_adding = state == Dataset::State::Inserting;
                    if (state == Dataset::State::Editing)
                        m_nameBefore = currentName();
                    followCurrent();
                }),
        connect(contractors, &Dataset::reset, this, follow),
        // A stored row: the posted insert or edit, before the list follows it.
        connect(contractors, &Dataset::rowChanged, this, [this] { markStored(); }),
    };
    followCurrent();
}

QString ContractorRegister::currentName() const {
    const Dataset *contractors = dm->qkontr;
    if (!contractors->isOpen() || contractors->recordCount() < 1 ||
        contractors->fieldIndex(QStringLiteral("NAZWA")) < 0)
        return {};
    return contractors->fieldValue(QStringLiteral("NAZWA")).toString();
}

// A new contractor never takes over a folder that was there before it, and a renamed one keeps
// its own.
void ContractorRegister::markStored() {
    if (dm->qkontr->state() != Dataset::State::Browsing)
        return;
    const bool added = m_adding;
    m_adding = false;
    const QString folder = currentFolder();
    if (folder.isEmpty())
        return;
    Command::run([&] {
        if (added)
            ContractorFolder::claimForNew(folder, currentName(), QDateTime::currentDateTime());
        else if (currentName() != m_nameBefore)
            ContractorFolder::rename(folder, m_nameBefore, currentName());
    });
}

QString ContractorRegister::currentFolder() const {
    const Dataset *contractors = dm->qkontr;
    if (!contractors->isOpen() || contractors->recordCount() < 1 ||
        contractors->state() == Dataset::State::Inserting)
        return {};
    const QVariant id = contractors->fieldValue(QStringLiteral("id"));
    bool whole = false;
    const qint64 key = id.toLongLong(&whole);
    if (id.isNull() || !whole)
        return {};
    return ContractorFolder::path(m_contractorFolder(), key);
}

// Shows the folder of the contractor now current without making it; reading it only when the
// contractor changed keeps a move through a long list quick.
void ContractorRegister::followCurrent() {
    Command::runAside([this] {
        const QString folder = currentFolder();
        if (folder == PanelRodo->folder())
            return;
        try {
            PanelRodo->showFolder(folder, false, currentName());
        } catch (const DbError &) {
            // A folder refused as not the contractor's is told once, by the click that opens
            // it or the command that needs it; moving through the list stays quiet.
            if (PanelRodo->refusal().isEmpty())
                throw;
        }
    });
}

void ContractorRegister::btnDodajKontrClick() {
    dm->qkontr->connection()->startTransaction();
    dm->qkontr->insert();
    dodajkontr->exec();
}

void ContractorRegister::btnEdytujKontrClick() {
    if (dm->qkontr->recordCount() < 1)
        return;
    dm->qkontr->connection()->startTransaction();
    dm->qkontr->edit();
    dodajkontr->exec();
}

// Without a question and without a transaction; the contractor's folder stays on disk.
void ContractorRegister::btnUsunKontrClick() {
    if (dm->qkontr->recordCount() > 0)
        removeCurrentContractor();
}

void ContractorRegister::removeCurrentContractor() {
    QString name = dm->qkontr->fieldValue(QStringLiteral("NAZWA")).toString();
    if (name.isEmpty())
        name = QStringLiteral("kontrahent bez nazwy");
    RecordUndo::removeCurrent(undoBar(), dm->qkontr, name);
}

// "Cofnij" moves the file back from the trash and, when its folder is the one shown, selects it.
void ContractorRegister::offerFileBack(const QString &filePath, const QString &pathInTrash) {
    const QFileInfo file(filePath);
    undoBar()->offer(file.fileName(), [this, filePath, pathInTrash] {
        const QFileInfo restored(filePath);
        ContractorFolder::restoreFromTrash(pathInTrash, filePath);
        const QString shown = PanelRodo->folder();
        if (shown.isEmpty() || QDir(shown) != QDir(restored.path()))
            return;
        PanelRodo->showFolder(shown, false, currentName());
        FileListBox *list = PanelRodo->FileListBox1;
        const QList<QListWidgetItem *> items =
            list->findItems(restored.fileName(), Qt::MatchExactly);
        if (!items.isEmpty())
            list->setCurrentItem(items.first());
    });
}

void ContractorRegister::DBGrid6CellClick() {
    if (dm->qkontr->recordCount() <= 0)
        return;
    PanelRodo->showFolder(currentFolder(), true, currentName());
}

void ContractorRegister::DBGrid6DblClick() {
    btnEdytujKontrClick();
}
