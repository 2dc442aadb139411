#pragma once

// Fixed pieces of the archive formats that the writers and readers share.

#include <QtCore/QtGlobal>

// Head sizes, in bytes, of the records of a binary archive.
inline constexpr quint32 kArchiveShortHead = 8; // a value of up to 255 bytes
inline constexpr quint32 kArchiveLongHead = 12;
inline constexpr quint32 kArchiveSectionHead = 20;

// The markers of a CDATA section of a markup archive.
inline constexpr char kCdataBegin[] = "<![CDATA[";
inline constexpr char kCdataEnd[] = "]]>";
