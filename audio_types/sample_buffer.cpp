#include "audio_types/sample_buffer.h"

#include <QtCore/QLoggingCategory>

struct TSampleBufferEndNote
{
    const QLoggingCategory* category;
    QByteArray text;
};

TSampleBufferEndNote* NewSampleBufferEndNote(const QLoggingCategory& category, const QByteArray& text)
{
    return new TSampleBufferEndNote{&category, text};
}

void FinishSampleBufferEndNote(TSampleBufferEndNote* note) noexcept
{
    if (note == nullptr)
        return;
    if (note->category->isInfoEnabled())
        QMessageLogger(nullptr, 0, nullptr).info(*note->category).noquote() << note->text;
    delete note;
}
