#include "engine/document_road.h"

#include <atomic>

namespace pelmox {

namespace {

std::atomic<DocumentRoad> road{nullptr};

}  // namespace

void useDocumentRoad(DocumentRoad chosen) {
    road.store(chosen);
}

DocumentRoad documentRoad() {
    return road.load();
}

}  // namespace pelmox
