// The base of the native pages' module cells and what they share: the record a page gives them, the
// build step some kinds need after it, the delegate that hears taps on the items inside a cell, and
// the two colour and picture rules every cell uses.
//
// A page dequeues a cell under its class name, may clear its content view, sets the record, sets
// itself as delegate where it hears the kind's items and asks the cell to draw (PageModules says
// which kind gets which). Cells place their views by frames measured against the screen's width.
//
// Main queue only.
#pragma once

#include "pages/PageModules.h"
#include "pages/PageRecords.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <functional>
#include <memory>
#include <string>

namespace portico {

// What the home page hears of the items inside its cells (the list page hears nothing).
class ModuleItemDelegate {
public:
    virtual ~ModuleItemDelegate() = default;
    virtual void didSelectQuartetViewItem(const PageItemModel& item) = 0;
    virtual void didSelectFourMapViewItem(const std::string& link) = 0;
    virtual void didSelectThreeMapViewItem(const std::string& link) = 0;
    virtual void didSelectTitleImgViewItem(const std::string& link) = 0;
    virtual void didSelectTitleImg2ViewItem(const std::string& link) = 0;
    virtual void didSelectTitleImg3ViewItem(const std::string& link) = 0;
};

class ModuleCell : public ui::CollectionViewCell {
public:
    using ui::CollectionViewCell::CollectionViewCell;
    // Stores the record (and, for the kinds that build on it, builds the cell).
    virtual void setModel(const PageRecordPtr& model) { m_model = model; }
    const PageRecordPtr& model() const { return m_model; }
    // Builds the content from the record (kinds that draw on request).
    virtual void drawNavigationView() {}
    std::weak_ptr<ModuleItemDelegate> delegate;

    // Every subview of the content view removed (a page does this before refilling some kinds).
    void clearContent();

protected:
    template <class T> const T* record() const { return dynamic_cast<const T*>(m_model.get()); }
    std::shared_ptr<ModuleItemDelegate> hearer() const { return delegate.lock(); }

private:
    PageRecordPtr m_model;
};

// The makers of the cell classes by name, for the pages' registration.
using ModuleCellMaker = std::function<std::shared_ptr<ModuleCell>()>;
ModuleCellMaker moduleCellMaker(const std::string& className);

// A record colour: absent keeps black, "" is clear, anything else the inline base-16 rule.
ui::Color recordColor(const RecordColor& text);
// A picture view that loads the address (none shown until it arrives).
std::shared_ptr<ui::ImageView> pictureView(const ui::Rect& frame, const std::string& url);
// A plain label.
std::shared_ptr<ui::Label> textLabel(const ui::Rect& frame, const std::string& text, double fontSize,
                                     const ui::Color& color,
                                     ui::TextAlignment alignment = ui::TextAlignment::Natural);

} // namespace portico
