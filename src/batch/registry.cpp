#include "batch/registry.h"

#include "aperture/aperture_catalog.h"
#include "arrays/arrays_catalog.h"
#include "lines/lines_catalog.h"
#include "microstrip/microstrip_catalog.h"
#include "wire/wire_catalog.h"

namespace miran::batch {

using aperture::aperture_catalog;
using aperture::horn_feeding_reflector;
using arrays::arrays_catalog;
using lines::lines_catalog;
using microstrip::microstrip_catalog;
using numeric::analysis_desc;
using wire::wire_catalog;

const std::vector<const analysis_desc*>& all_analyses() {
    static const std::vector<const analysis_desc*> all = [] {
        // Holds pointers into the catalogs, not copies, so their elements must stay in place while
        // the list is used.
        std::vector<const analysis_desc*> v;
        for (const auto* catalog :
             {&wire_catalog(), &arrays_catalog(), &aperture_catalog(), &microstrip_catalog(), &lines_catalog()})
            for (const auto& a : *catalog)
                v.push_back(&a);
        return v;
    }();
    return all;
}

const analysis_desc* find_analysis(std::string_view name) {
    // Catalogue by catalogue in menu order, so that a run builds the descriptions up to its
    // own only (all of them cost a one-point run a third of its time).
    for (const auto catalog : {&wire_catalog, &arrays_catalog, &aperture_catalog, &microstrip_catalog, &lines_catalog})
        for (const auto& a : catalog())
            if (a.name == name) return &a;
    return nullptr;
}

const analysis_desc* find_feed_reflector_chain(std::string_view name) { return horn_feeding_reflector(name); }

}  // namespace miran::batch
