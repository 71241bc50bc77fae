#include "data/DataSource.h"

#include "data/Dataset.h"

#include <algorithm>

DataSource::DataSource(const QString &name, Dataset *dataset, QObject *parent)
    : QObject(parent)
    , m_dataset(dataset) {
    setObjectName(name);
    dataset->addSource(this);
}

DataSource::~DataSource() {
    if (m_dataset)
        m_dataset->removeSource(this);
    releaseDetails();
}

void DataSource::addDetail(Dataset *detail) {
    if (std::find(m_details.begin(), m_details.end(), detail) == m_details.end())
        m_details.push_back(detail);
}

void DataSource::removeDetail(Dataset *detail) {
    m_details.erase(std::remove(m_details.begin(), m_details.end(), detail), m_details.end());
}

void DataSource::datasetDestroyed() {
    m_dataset = nullptr;
    releaseDetails();
}

// The details lose their master: they close, as rows without their master's filter would be
// the wrong rows.
void DataSource::releaseDetails() {
    const std::vector<Dataset *> details = std::move(m_details);
    m_details.clear();
    for (Dataset *detail : details)
        detail->masterDestroyed();
}

void DataSource::addEditor(QObject *control, std::function<void()> takeValue) {
    m_editors.push_back({control, std::move(takeValue)});
    QObject::connect(control, &QObject::destroyed, this, [this, control] {
        m_editors.erase(std::remove_if(m_editors.begin(), m_editors.end(),
                                       [control](const Editor &e) { return e.control == control; }),
                        m_editors.end());
    });
}

void DataSource::takeEditorValues() {
    for (const Editor &editor : std::vector<Editor>(m_editors))
        editor.takeValue();
}
