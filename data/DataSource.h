#pragma once

#include <QObject>

#include <functional>
#include <vector>

class Dataset;

// The named point where controls and detail datasets bind to a dataset. Controls that hold
// a value still being typed register a hook that a post runs first, so the value is taken.
//
// Either side may be destroyed first: a destroyed dataset leaves its data source without a
// dataset and the details without a master, and a destroyed data source or detail is
// forgotten by the others.
class DataSource : public QObject {
    Q_OBJECT
public:
    DataSource(const QString &name, Dataset *dataset, QObject *parent = nullptr);
    ~DataSource() override;

    // Null once the dataset is gone.
    Dataset *dataset() const { return m_dataset; }

    const std::vector<Dataset *> &details() const { return m_details; }
    void addDetail(Dataset *detail);
    void removeDetail(Dataset *detail);

    void addEditor(QObject *control, std::function<void()> takeValue);
    void takeEditorValues();

    // Used by the dataset as it is destroyed.
    void datasetDestroyed();

private:
    struct Editor {
        QObject *control;
        std::function<void()> takeValue;
    };

    void releaseDetails();

    Dataset *m_dataset; // cleared by the dataset as it goes
    std::vector<Dataset *> m_details;
    std::vector<Editor> m_editors;
};
