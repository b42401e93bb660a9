// Every scored loop set, gathered from the style families' files in menu
// order.

#include "engine/CatalogueGrooves.h"

#include <algorithm>

namespace Catalogue
{
const std::vector<GrooveScore>& allGrooves()
{
    static const std::vector<GrooveScore> grooves = []
    {
        std::vector<GrooveScore> all;

        for (auto family : { sambaGrooves, northeastGrooves, bossaAndCubanGrooves })
            for (auto& groove : family())
            {
                all.push_back (groove);
                all.back().variation = groove.menuId;
            }

        std::sort (all.begin(), all.end(), [] (const auto& a, const auto& b) { return a.menuId < b.menuId; });
        return all;
    }();

    return grooves;
}

const GrooveScore* findGroove (int menuId)
{
    for (auto& groove : allGrooves())
        if (groove.menuId == menuId)
            return &groove;

    return nullptr;
}
}
