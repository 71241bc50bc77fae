#include "tests/app/ShellFixture.h"

#include "app/Startup.h"
#include "contractors/Tdodajkontr.h"
#include "diary/DiaryPage.h"
#include "diary/Tdodterm.h"
#include "documents/Tszukajdok.h"
#include "forms/Tdodfirma.h"
#include "personnel/Tdodakta.h"
#include "personnel/Tdodzatr.h"
#include "staff/Tdodbad.h"
#include "staff/Tdodl4.h"
#include "staff/Tdodprac.h"
#include "staff/Tdodspoz.h"
#include "staff/Tdodurlop.h"
#include "ui/DbMemo.h"
#include "ui/FileDialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextDocument>
#include <QTreeView>

namespace {

// English that a user would notice in a Polish program, as whole words.
const QStringList englishWords{
    QStringLiteral("Undo"),     QStringLiteral("Redo"),       QStringLiteral("Cut"),
    QStringLiteral("Copy"),     QStringLiteral("Paste"),      QStringLiteral("Select All"),
    QStringLiteral("Delete"),   QStringLiteral("Cancel"),     QStringLiteral("Open"),
    QStringLiteral("Save"),     QStringLiteral("Close"),      QStringLiteral("Yes"),
    QStringLiteral("No"),       QStringLiteral("Print"),      QStringLiteral("Preview"),
    QStringLiteral("Pages"),    QStringLiteral("Page"),       QStringLiteral("Double Sided"),
    QStringLiteral("Advanced"), QStringLiteral("Properties"), QStringLiteral("Options"),
    QStringLiteral("Copies"),   QStringLiteral("Collate"),    QStringLiteral("Color"),
    QStringLiteral("Printer"),  QStringLiteral("Paper"),      QStringLiteral("Orientation"),
    QStringLiteral("Portrait"), QStringLiteral("Landscape"),  QStringLiteral("Margins"),
    QStringLiteral("bytes"),    QStringLiteral("Dec"),        QStringLiteral("Name"),
    QStringLiteral("Size"),     QStringLiteral("Type"),       QStringLiteral("Date Modified"),
    QStringLiteral("Look in"),  QStringLiteral("File name"),  QStringLiteral("Files of type"),
    QStringLiteral("Back"),     QStringLiteral("Forward"),    QStringLiteral("Zoom"),
};

// The English words in `texts`, each with the text it stands in.
QStringList englishIn(const QStringList &texts) {
    static const QRegularExpression words(
        QStringLiteral("\\b(%1)\\b").arg(englishWords.join(u'|')));
    QStringList found;
    for (const QString &text : texts) {
        const QRegularExpressionMatch match = words.match(text);
        if (match.hasMatch())
            found.append(match.captured(1) + QStringLiteral(" in \"") + text + u'"');
    }
    found.removeDuplicates();
    return found;
}

QString plain(const QString &text) {
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText().remove(u'&');
}

void addActions(const QList<QAction *> &actions, QStringList &texts) {
    for (const QAction *action : actions) {
        texts << action->text().remove(u'&') << action->toolTip();
        if (action->menu())
            addActions(action->menu()->actions(), texts);
    }
}

void addModel(const QAbstractItemView *view, QStringList &texts) {
    const QAbstractItemModel *model = view->model();
    if (!model)
        return;
    for (int column = 0; column < model->columnCount(view->rootIndex()); ++column)
        texts << model->headerData(column, Qt::Horizontal).toString();
    for (int row = 0; row < std::min(model->rowCount(view->rootIndex()), 20); ++row) {
        for (int column = 0; column < model->columnCount(view->rootIndex()); ++column)
            texts << model->index(row, column, view->rootIndex()).data().toString();
    }
}

// Every text a window shows: its title, its labels and buttons, tabs, lists, menus and hints.
QStringList textsOf(QWidget *window) {
    QStringList texts{window->windowTitle()};
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *widget : widgets) {
        texts << widget->toolTip() << widget->accessibleName();
        addActions(widget->actions(), texts);
        if (auto *label = qobject_cast<QLabel *>(widget))
            texts << plain(label->text());
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            texts << button->text().remove(u'&');
        else if (auto *group = qobject_cast<QGroupBox *>(widget))
            texts << group->title().remove(u'&');
        else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        } else if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i).remove(u'&') << tabs->tabToolTip(i);
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            texts << edit->placeholderText();
        } else if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
            addModel(view, texts);
        }
    }
    texts.removeAll(QString());
    return texts;
}

QStringList menuTexts(QMenu *menu) {
    QStringList texts;
    addActions(menu->actions(), texts);
    delete menu;
    return texts;
}

} // namespace

// The program started as main() starts it on a system whose locale is C: each of its windows
// and menus, its own and Qt's, speaks Polish.
class PolishWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void windows_data();
    void windows();
    void fileDialog();
    void printPreview();

private:
    std::unique_ptr<shell::Folders> m_folders;
    std::unique_ptr<shell::Shell> m_shell;
    std::vector<std::unique_ptr<QWidget>> m_dialogs;
};

void PolishWindowsTest::initTestCase() {
    QApplication::setQuitOnLastWindowClosed(false);
    m_folders = std::make_unique<shell::Folders>();
    m_shell = std::make_unique<shell::Shell>(m_folders->program(), m_folders->working());
    Tgl *window = m_shell->window();
    m_dialogs.emplace_back(new Tszukajdok(window));
    m_dialogs.emplace_back(new Tdodajkontr(window));
    m_dialogs.emplace_back(new Tdodl4(window));
    m_dialogs.emplace_back(new Tdodprac(window));
    m_dialogs.emplace_back(new Tdodspoz(window));
    m_dialogs.emplace_back(new Tdodurlop(window));
    m_dialogs.emplace_back(new Tdodbad(window));
    m_dialogs.emplace_back(new Tdodakta(window));
    m_dialogs.emplace_back(new Tdodzatr(window));
    m_dialogs.emplace_back(new Tdodfirma(window));
    QCOMPARE(m_shell->show().size(), 0);
}

void PolishWindowsTest::cleanupTestCase() {
    m_dialogs.clear();
    m_shell.reset();
}

void PolishWindowsTest::windows_data() {
    QTest::addColumn<QString>("name");
    for (const char *name :
         {"gl", "szukajdok", "dodajkontr", "dodl4", "dodprac", "dodspoz", "dodurlop", "dodbad",
          "dodakta", "dodzatr", "dodterm", "dodfirma", "message box", "line edit menu", "memo menu",
          "print dialog", "page setup"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void PolishWindowsTest::windows() {
    QFETCH(QString, name);
    Tgl *window = m_shell->window();
    QStringList texts;
    if (name == QStringLiteral("gl")) {
        window->buildPages();
        texts = textsOf(window);
    } else if (name == QStringLiteral("message box")) {
        QMessageBox box(QMessageBox::Question, Command::title(), QStringLiteral("Pytanie"),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel |
                            QMessageBox::Close | QMessageBox::Save,
                        window);
        texts = textsOf(&box);
    } else if (name == QStringLiteral("line edit menu")) {
        QLineEdit edit(QStringLiteral("tekst"));
        texts = menuTexts(edit.createStandardContextMenu());
    } else if (name == QStringLiteral("memo menu")) {
        auto *memo = window->findChild<DbMemo *>();
        QVERIFY(memo);
        texts = menuTexts(memo->createContextMenu());
        QVERIFY2(texts.contains(QStringLiteral("Cofnij")), qPrintable(texts.join(u'|')));
    } else if (name == QStringLiteral("print dialog")) {
        QPrinter printer;
        QPrintDialog dialog(&printer, window);
        dialog.show();
        texts = textsOf(&dialog);
        dialog.hide();
        // Texts that Qt's own catalogue lacks.
        for (const QString &text : {QStringLiteral("Strony"), QStringLiteral("Druk dwustronny")})
            QVERIFY2(texts.contains(text), qPrintable(texts.join(u'|')));
    } else if (name == QStringLiteral("page setup")) {
        QPrinter printer;
        QPageSetupDialog dialog(&printer, window);
        dialog.show();
        texts = textsOf(&dialog);
        dialog.hide();
    } else {
        QWidget *dialog = window->window()->findChild<QWidget *>(name);
        if (!dialog)
            dialog = window->diary()->dodterm;
        QVERIFY(dialog);
        dialog->show();
        texts = textsOf(dialog);
        dialog->hide();
    }
    QVERIFY(!texts.isEmpty());
    const QStringList english = englishIn(texts);
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral("; "))));
}

// The file dialog lists a file with its size and date in Polish.
void PolishWindowsTest::fileDialog() {
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("umowa.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(89, 'x'));
    file.flush();
    QVERIFY(file.setFileTime(QDateTime(QDate(2019, 12, 24), QTime(10, 30)),
                             QFileDevice::FileModificationTime));
    file.close();
    FileDialog dialog(m_shell->window(), QString(), folder.path());
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    QVERIFY(view);
    QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 1);
    const QStringList texts = textsOf(&dialog);
    QVERIFY2(texts.contains(QStringLiteral("24.12.2019 10:30")), qPrintable(texts.join(u'|')));
    QVERIFY2(texts.contains(QStringLiteral("89 bajty")), qPrintable(texts.join(u'|')));
    const QStringList english = englishIn(texts);
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral("; "))));
}

// "Drukuj" of the diary shows a print preview first, in Polish.
void PolishWindowsTest::printPreview() {
    QStringList texts;
    QString className;
    ModalWatch::instance().expect(ModalWatch::Kind::Dialog, [&](QWidget *modal) {
        className = QString::fromLatin1(modal->metaObject()->className());
        texts = textsOf(modal);
        modal->close();
    });
    m_shell->window()->AdvToolBarButton8Click();
    m_shell->window()->diary()->btnDrukuj->click();
    QCOMPARE(className, QStringLiteral("QPrintPreviewDialog"));
    QVERIFY(texts.contains(QStringLiteral("Podgląd wydruku")));
    const QStringList english = englishIn(texts);
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral("; "))));
}

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    prepareApplication(QStringLiteral(STAGE_DIR));
    PolishWindowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PolishWindowsTest.moc"
