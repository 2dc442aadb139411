#pragma once

// TStringListWriter: a write-only device that keeps every write as one line
// of text, without its line ending. The start-up log's system and screen
// reports are written through a QDebug stream on it.

#include <QtCore/QIODevice>
#include <QtCore/QStringList>

class TStringListWriter : public QIODevice
{
public:
    // Reserves room for reserve lines and opens the device for appending.
    explicit TStringListWriter(int reserve);
    ~TStringListWriter() override;

    QStringList lines;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    // Drops the trailing CR and LF bytes; what remains, decoded as UTF-8,
    // becomes one line unless nothing remains. Returns the full length.
    qint64 writeData(const char* data, qint64 length) override;
};
