#pragma once

#include <QByteArray>

#include <memory>
#include <vector>

namespace zem {

// The SHA-256 of each of a batch of byte blocks, worked out on the thread pool as soon as the batch
// is made, so the caller can read the next rows meanwhile. hashes() waits (helping with the work)
// until all are done. Destroying the batch waits for the workers.
class BlobHashes {
public:
    explicit BlobHashes(std::vector<QByteArray> blobs);
    ~BlobHashes();
    BlobHashes(const BlobHashes&) = delete;
    BlobHashes& operator=(const BlobHashes&) = delete;

    // Lower-case hex, in the order of the blobs.
    const std::vector<QByteArray>& hashes();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};

} // namespace zem
