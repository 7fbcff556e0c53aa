#pragma once

#include <string>

namespace qk::ui {

// Where annotation links lead: a text link in the annotation colour, or a page link
// "http://zs-" + key. The annotation store and its tooltip (`Panel40`) implement it.
class AnnotationLinks {
public:
    virtual ~AnnotationLinks() = default;
    // Shows the annotation stored for `keyGbk` near the pointer; false when there is none.
    virtual bool showAnnotation(const std::string& keyGbk) = 0;
    // The annotation store's text (GBK): an annotated word whose annotation exists is never
    // taken for an entry name.
    virtual std::string annotationStore() const = 0;
};

} // namespace qk::ui
