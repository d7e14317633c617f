#include "catalog/CatalogLinks.h"

namespace moquan {

PurchaseLink &purchaseLink()
{
    static PurchaseLink link;
    return link;
}

} // namespace moquan
