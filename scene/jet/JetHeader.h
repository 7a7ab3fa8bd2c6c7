#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace zem::jet {

// What the first page of a Jet file says about its layout.
struct JetHeader {
    int version = 0;  // 3 (Access 97) or 4 (Access 2000 to 2003)
    int pageSize = 0; // 2048 or 4096
    qint64 pageCount = 0;
};

// True when the leading bytes carry the Jet engine's signature, "Standard Jet DB" at offset 4.
bool hasJetSignature(QByteArrayView leadingBytes);

// Checks what can be checked before the file is parsed: the signature, a Jet 3 or Jet 4 version,
// and a size that is a whole number of that version's pages, with at least the pages every Jet
// file has. nullopt with *error (a reason, without the file name) otherwise.
std::optional<JetHeader> inspectJetHeader(QByteArrayView file, QString* error);

} // namespace zem::jet
