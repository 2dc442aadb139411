#pragma once

// AVariablesRegistry: what the text variables of naming schemes and
// metadata read about the document and file at hand (the registry that
// expands them derives from it): the document's name and path, the file's
// folder, name and extension, the moment of construction and a random
// generator. One thread at a time.

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <cstdint>
#include <random>

class AVariablesRegistry
{
public:
    explicit AVariablesRegistry(const QString& filePath);
    virtual ~AVariablesRegistry();

    void setFile(const QString& filePath);
    void setDocumentName(const QString& name) { m_documentName = name; }
    void setDocumentPath(const QString& path) { m_documentPath = path; }

    const QString& documentName() const { return m_documentName; }
    const QString& documentPath() const { return m_documentPath; }
    const QString& folder() const { return m_folder; }
    const QString& fileName() const { return m_fileName; }
    const QString& extension() const { return m_extension; }
    const QDateTime& created() const { return m_created; }
    int64_t createdSeconds() const { return m_createdSeconds; }
    std::mt19937& random() { return m_random; }

private:
    QString m_documentName;
    QString m_documentPath;
    QString m_folder;
    QString m_fileName;
    QString m_extension;
    QDateTime m_created;
    int64_t m_createdSeconds = 0;
    std::mt19937 m_random;
};
