// A collection view with a flow layout: items in lines (rows when scrolling vertically, columns
// when scrolling horizontally), section insets and spacings, section headers and footers, cells
// and supplementary views reused by identifier, selection by touch. Main queue only.
#pragma once

#include "platform/ui/CellReuse.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"

#include <functional>
#include <map>
#include <optional>

namespace portico::ui {

class CollectionView;

inline constexpr const char* kCollectionElementKindSectionHeader = "UICollectionElementKindSectionHeader";
inline constexpr const char* kCollectionElementKindSectionFooter = "UICollectionElementKindSectionFooter";

class CollectionReusableView : public View {
public:
    using View::View;
    std::string typeName() const override { return "CollectionReusableView"; }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    void setReuseIdentifierInternal(const std::string& id) { m_reuseIdentifier = id; }
    virtual void prepareForReuse() {}

private:
    std::string m_reuseIdentifier;
};

class CollectionViewCell : public CollectionReusableView {
public:
    using CollectionReusableView::CollectionReusableView;
    std::string typeName() const override { return "CollectionViewCell"; }
    ViewPtr contentView();
    ViewPtr backgroundView;
    ViewPtr selectedBackgroundView;
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool s);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool h);
    void layoutSubviews() override;

private:
    ViewPtr m_contentView;
    bool m_selected = false;
    bool m_highlighted = false;
};

using CollectionViewCellPtr = std::shared_ptr<CollectionViewCell>;
using CollectionReusableViewPtr = std::shared_ptr<CollectionReusableView>;

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual long numberOfSectionsInCollectionView(CollectionView&) { return 1; }
    virtual long numberOfItemsInSection(CollectionView&, long section) = 0;
    virtual CollectionViewCellPtr cellForItemAtIndexPath(CollectionView&, IndexPath) = 0;
    virtual CollectionReusableViewPtr viewForSupplementaryElement(CollectionView&,
                                                                  const std::string& /*kind*/, IndexPath) {
        return nullptr;
    }
};

// The delegate, with the flow layout's questions (negative or empty answers: the layout's value).
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual void didSelectItemAtIndexPath(CollectionView&, IndexPath) {}
    virtual void didDeselectItemAtIndexPath(CollectionView&, IndexPath) {}
    virtual bool shouldSelectItemAtIndexPath(CollectionView&, IndexPath) { return true; }
    virtual void willDisplayCell(CollectionView&, const CollectionViewCellPtr&, IndexPath) {}
    virtual std::optional<Size> sizeForItemAtIndexPath(CollectionView&, IndexPath) { return std::nullopt; }
    virtual std::optional<EdgeInsets> insetForSectionAtIndex(CollectionView&, long) { return std::nullopt; }
    virtual double minimumLineSpacingForSectionAtIndex(CollectionView&, long) { return -1; }
    virtual double minimumInteritemSpacingForSectionAtIndex(CollectionView&, long) { return -1; }
    virtual std::optional<Size> referenceSizeForHeaderInSection(CollectionView&, long) {
        return std::nullopt;
    }
    virtual std::optional<Size> referenceSizeForFooterInSection(CollectionView&, long) {
        return std::nullopt;
    }
};

enum class ScrollDirection { Vertical, Horizontal };

struct CollectionViewFlowLayout {
    Size itemSize{50, 50};
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    EdgeInsets sectionInset;
    ScrollDirection scrollDirection = ScrollDirection::Vertical;
    Size headerReferenceSize;
    Size footerReferenceSize;
};

class CollectionView : public ScrollView {
public:
    explicit CollectionView(Rect frame = {}, CollectionViewFlowLayout layout = {});
    std::string typeName() const override { return "CollectionView"; }

    CollectionViewFlowLayout& layout() { return m_layout; }
    void setLayout(const CollectionViewFlowLayout& layout);
    void setDataSource(const std::shared_ptr<CollectionViewDataSource>& ds);
    void setCollectionDelegate(const std::shared_ptr<CollectionViewDelegate>& d);
    std::shared_ptr<CollectionViewDataSource> dataSource() const { return m_dataSource.lock(); }
    std::shared_ptr<CollectionViewDelegate> collectionDelegate() const { return m_delegate.lock(); }
    bool allowsSelection = true;
    ViewPtr backgroundView() const { return m_backgroundView; }
    void setBackgroundView(const ViewPtr& v);

    void registerCell(const std::string& identifier, std::function<CollectionViewCellPtr()> factory);
    void registerSupplementaryView(const std::string& kind, const std::string& identifier,
                                   std::function<CollectionReusableViewPtr()> factory);
    CollectionViewCellPtr dequeueReusableCell(const std::string& identifier, IndexPath indexPath);
    CollectionReusableViewPtr dequeueReusableSupplementaryView(const std::string& kind,
                                                               const std::string& identifier,
                                                               IndexPath indexPath);

    void reloadData();
    // Shows items the data source has added: cells before the first new item stay as they are. When
    // the data source's counts do not equal the shown counts plus the new items, the whole view
    // reloads instead, so that it always shows exactly what the data source holds.
    void insertItemsAtIndexPaths(const std::vector<IndexPath>& paths);
    long numberOfSections() const { return static_cast<long>(m_sections.size()); }
    long numberOfItemsInSection(long section) const;
    // The frame of an item in content coordinates (empty when there is no such item).
    Rect frameForItemAtIndexPath(IndexPath p) const;
    Rect frameForSupplementaryElement(const std::string& kind, long section) const;
    std::optional<IndexPath> indexPathForItemAtPoint(Point p) const;
    CollectionViewCellPtr cellForItemAtIndexPath(IndexPath p) const;
    std::vector<CollectionViewCellPtr> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    void selectItemAtIndexPath(std::optional<IndexPath> p, Animated animated);
    void deselectItemAtIndexPath(IndexPath p, Animated animated);
    std::vector<IndexPath> indexPathsForSelectedItems() const;
    void scrollToItemAtIndexPath(IndexPath p, ScrollPosition position, Animated animated);
    std::size_t reusePoolSize() const;

    void layoutSubviews() override;
    void touchesBegan(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;

private:
    struct Section {
        Rect header, footer;
        std::vector<Rect> items;
        double start = 0, end = 0; // along the scrolling axis, everything of the section in between
    };
    void computeLayout();
    // The sections that reach into a stretch of the scrolling axis, as [first, last).
    std::pair<std::size_t, std::size_t> sectionsAlong(double from, double to) const;
    void ensureLoaded();

    CollectionViewFlowLayout m_layout;
    std::weak_ptr<CollectionViewDataSource> m_dataSource;
    std::weak_ptr<CollectionViewDelegate> m_delegate;
    bool m_loaded = false;
    std::vector<Section> m_sections;
    bool m_sectionsInOrder = true; // each section's frames within its stretch, stretches in order
    CellReuse<CollectionViewCell, IndexPath> m_cells;
    // Keyed by kind and section; pooled by kind and identifier.
    CellReuse<CollectionReusableView, std::pair<std::string, long>> m_supplementary;
    std::optional<IndexPath> m_selected;
    std::optional<IndexPath> m_touchItem;
    ViewPtr m_backgroundView;
    double m_laidOutWidth = -1, m_laidOutHeight = -1;
};

using CollectionViewPtr = std::shared_ptr<CollectionView>;

} // namespace portico::ui
