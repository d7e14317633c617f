#pragma once
// Fills the links through which lower subsystems open the windows of higher
// ones (catalog/CatalogLinks.h); the main window does it once at start.
namespace moquan {

void fillWindowLinks();

} // namespace moquan
