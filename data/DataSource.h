#pragma once

#include <QObject>

#include <functional>
#include <vector>

class Dataset;

// The named point where controls and detail datasets bind to a dataset. Controls that hold
// a value still being typed register a hook that a post runs first, so the value is taken.
class DataSource : public QObject {
    Q_OBJECT
public:
    DataSource(const QString &name, Dataset *dataset, QObject *parent = nullptr);

    Dataset *dataset() const { return m_dataset; }

    const std::vector<Dataset *> &details() const { return m_details; }
    void addDetail(Dataset *detail);

    void addEditor(QObject *control, std::function<void()> takeValue);
    void takeEditorValues();

private:
    struct Editor {
        QObject *control;
        std::function<void()> takeValue;
    };

    Dataset *m_dataset;
    std::vector<Dataset *> m_details;
    std::vector<Editor> m_editors;
};
