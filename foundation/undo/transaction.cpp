#include "foundation/undo/transaction.h"

ATransaction::ATransaction(const TTransactionInfo& info, const QByteArray& key)
    : m_info(info)
    , m_key(key)
{
}

ATransaction::~ATransaction() = default;

void ATransaction::finish(const QString& undoText, const QString& details)
{
    if (!isActive())
        return;
    commit(undoText.isEmpty() ? m_undoText : undoText, details.isEmpty() ? m_details : details);
}
