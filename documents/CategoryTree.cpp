#include "documents/CategoryTree.h"

#include "data/DbError.h"
#include "data/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace {

QString decodeText(const QByteArray &bytes) {
    const auto startsWith = [&bytes](const char *mark, qsizetype size) {
        return bytes.size() >= size && std::equal(mark, mark + size, bytes.constData());
    };
    if (startsWith("\xEF\xBB\xBF", 3))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (startsWith("\xFF\xFE", 2))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.sliced(2));
    if (startsWith("\xFE\xFF", 2))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.sliced(2));
    // Files written without a mark come from the Polish Windows code page.
    QStringDecoder ansi("windows-1250");
    return ansi.decode(bytes);
}

// Adds a node `level` deep as the last child of the last node placed one level up, or as the
// last top-level node. The reader has checked the level against the node before; this step
// still indexes only what it has checked itself, placing a node deeper than any parent one
// below the deepest.
void place(QTreeWidget *tree, std::vector<QTreeWidgetItem *> &ancestors, qsizetype level,
           const QString &caption) {
    const size_t depth = std::min(size_t(level), ancestors.size());
    auto *item = new QTreeWidgetItem(QStringList{caption});
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (depth == 0)
        tree->addTopLevelItem(item);
    else
        ancestors[depth - 1]->addChild(item);
    ancestors.resize(depth + 1);
    ancestors[depth] = item;
}

} // namespace

void loadCategoryTreeFromBytes(QTreeWidget *tree, const QByteArray &bytes) {
    tree->clear();
    QString text = decodeText(bytes);
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);

    // ancestors[d] is the last node placed at depth d; its size is the previous node's depth + 1.
    std::vector<QTreeWidgetItem *> ancestors;
    const qsizetype size = text.size();
    qsizetype pos = 0;
    while (pos < size) {
        qsizetype end = pos;
        while (end < size && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        qsizetype level = 0;
        while (pos + level < end && (text[pos + level] == u'\t' || text[pos + level] == u' '))
            ++level;
        const QString caption = text.sliced(pos + level, end - pos - level);
        pos = end;
        if (pos < size && text[pos] == u'\r')
            ++pos;
        if (pos < size && text[pos] == u'\n')
            ++pos;

        const qsizetype depth = qsizetype(ancestors.size()) - 1;
        if (ancestors.empty()) {
            level = 0;
        } else if (level > depth + 1) {
            throw DbError(QStringLiteral("Invalid level (%1) for item \"%2\"")
                              .arg(QString::number(level), caption));
        }
        place(tree, ancestors, level, caption);
    }
}

void loadCategoryTree(QTreeWidget *tree, const QString &fileName) {
    tree->clear();
    QFile file(fileName);
    const auto cannotOpen = [&file, &fileName] {
        const QString odd = RegularFile::reason(fileName);
        return DbError(QStringLiteral("Cannot open file \"%1\". %2")
                           .arg(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()),
                                odd.isEmpty() ? file.errorString() : odd));
    };
    if (!RegularFile::openForReading(file)) {
        // The system's reason, asked of a plain open only where no pipe could keep it waiting.
        if (RegularFile::reason(fileName).isEmpty())
            file.open(QIODevice::ReadOnly);
        throw cannotOpen();
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw cannotOpen();
    loadCategoryTreeFromBytes(tree, bytes);
}
