#pragma once

// ATransaction: the base of the scoped edit transactions of the documents.
// It carries what the edit is (the kind's static record, copied), the
// caller's key, the undo text and details, and whether it may commit. A
// subclass opens its edit in its constructor and calls finish() when it
// closes; a cancelled or disabled transaction leaves no undo entry.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>

// One static, constant record per kind of edit.
struct TTransactionInfo
{
    int64_t id;             // the kind's id
    int32_t mergePolicy;    // 0, 1 or 2
    const char* undoText;   // untranslated
};

class ATransaction
{
public:
    ATransaction(const TTransactionInfo& info, const QByteArray& key);
    virtual ~ATransaction();
    ATransaction(const ATransaction&) = delete;
    ATransaction& operator=(const ATransaction&) = delete;

    // Enabled and not cancelled.
    bool isActive() const { return m_enabled && !m_cancelled; }
    void disable() { m_enabled = false; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    void cancel() { m_cancelled = true; }

    // When active, commits with the given texts, each falling back to the
    // stored one when empty.
    void finish(const QString& undoText, const QString& details);

    const TTransactionInfo& info() const { return m_info; }
    const QByteArray& key() const { return m_key; }
    const QString& undoText() const { return m_undoText; }
    const QString& details() const { return m_details; }
    bool isEnabled() const { return m_enabled; }
    bool isCancelled() const { return m_cancelled; }

protected:
    virtual void commit(const QString& undoText, const QString& details) = 0;

    void setUndoText(const QString& text) { m_undoText = text; }
    void setDetails(const QString& details) { m_details = details; }

private:
    const TTransactionInfo m_info;
    const QByteArray m_key;
    QString m_undoText;
    QString m_details;
    bool m_cancelled = false;
    bool m_enabled = true;
};
