#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/Tdm.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Tdm module;
    dm = &module;
    try {
        dm->setDatabaseFolder(QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
        for (Dataset *dataset : dm->openOrder())
            dataset->open();
    } catch (const DbError &error) {
        QMessageBox::critical(nullptr, QStringLiteral("Kompendor BHP 2019"), error.message());
    }
    return 0;
}
