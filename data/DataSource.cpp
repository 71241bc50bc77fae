#include "data/DataSource.h"

#include "data/Dataset.h"

#include <algorithm>

DataSource::DataSource(const QString &name, Dataset *dataset, QObject *parent)
    : QObject(parent)
    , m_dataset(dataset) {
    setObjectName(name);
    dataset->addSource(this);
}

void DataSource::addDetail(Dataset *detail) {
    m_details.push_back(detail);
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
