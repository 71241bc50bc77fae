#include "ui/ListPage.h"

#include "ui/CommandBar.h"
#include "ui/DbGrid.h"
#include "ui/Fonts.h"
#include "ui/UndoBar.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

ListPage::ListPage(QWidget *page, const QString &gridName, const QString &gridCaption,
                   const QList<DbColumn> &columns, QObject *parent)
    : QObject(parent)
    , m_bar(new CommandBar(64, page))
    , m_grid(new DbGrid(page))
    , m_undoBar(new UndoBar(page))
    , m_content(new QHBoxLayout) {
    m_bar->setObjectName(gridName + QStringLiteral("Bar"));
    m_grid->setObjectName(gridName);
    m_grid->setAccessibleName(gridCaption);
    m_grid->setFont(fontOf(QStringLiteral("Tahoma"), 13, m_grid->font()));
    m_grid->horizontalHeader()->setFont(fontOf(QStringLiteral("Tahoma"), 11, m_grid->font()));
    m_grid->setColumns(columns);
    m_grid->setConfirmDelete(false);

    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(0);
    m_content->addWidget(m_grid, 1);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addLayout(m_content, 1);
    layout->addWidget(m_undoBar);
}

void ListPage::bindGrid(DataSource *source) {
    m_grid->setDataSource(source);
}

QPushButton *ListPage::addButton(const QString &name, const QString &caption,
                                 const std::function<void()> &command) {
    return m_bar->addButton(name, caption, command);
}

void ListPage::addSidePanel(QWidget *panel) {
    m_content->addWidget(panel);
}
