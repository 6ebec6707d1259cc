// The member page's cells: the header (background, avatar and name or the login button, the logout
// button of the centred layout, picture buttons, text buttons and the icon row), the icon row's
// view and cell, and the two kinds of member entry (a grid picture with its caption, a full-width
// row with a title between two small pictures).
//
// Sizes are points of the 375 × 667 design scaled by AutoScale; SW is the screen's width. Views are
// made on first use (a cell's content view does not exist while it is constructed) and placed by
// frames.
//
// Main queue only.
#pragma once

#include "pages/PageRecords.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>
#include <vector>

namespace portico {

// The icon row's cell: a picture, two title lines and a badge at the top right.
class PersonTopBtnsCollectionViewCell : public ui::CollectionViewCell {
public:
    std::string typeName() const override { return "PersonTopBtnsCollectionViewCell"; }
    void drawCellView();
    void setModel(const PersonBtnsModel& model);
    const PersonBtnsModel& model() const { return m_model; }
    void layoutSubviews() override;

    std::shared_ptr<ui::ImageView> imgView;
    std::shared_ptr<ui::Label> titleLabel1, titleLabel2, badgeLabel;

private:
    void setConstraint();
    PersonBtnsModel m_model;
};

// The header's horizontal row of icons: four to the view's width, more scroll sideways.
class PersonTopCollectionView : public ui::View,
                                public ui::CollectionViewDataSource,
                                public ui::CollectionViewDelegate {
public:
    static std::shared_ptr<PersonTopCollectionView> create(const ui::Rect& frame);
    std::string typeName() const override { return "PersonTopCollectionView"; }

    void setDataArray(std::vector<PersonBtnsModel> items);
    const std::vector<PersonBtnsModel>& dataArray() const { return m_dataArray; }
    std::shared_ptr<ui::CollectionView> collectionView;

    long numberOfItemsInSection(ui::CollectionView&, long) override;
    ui::CollectionViewCellPtr cellForItemAtIndexPath(ui::CollectionView& view, ui::IndexPath path) override;
    std::optional<ui::Size> sizeForItemAtIndexPath(ui::CollectionView&, ui::IndexPath) override;
    bool shouldSelectItemAtIndexPath(ui::CollectionView&, ui::IndexPath) override { return false; }

private:
    using ui::View::View;
    void setupUI();
    std::vector<PersonBtnsModel> m_dataArray;
};

class PersonTopCollectionViewCellDelegate {
public:
    virtual ~PersonTopCollectionViewCellDelegate() = default;
    virtual void loginAction(ui::Button& button) = 0;
    virtual void quitAction(ui::Button& button) = 0;
};

// The member page's header cell. What depends on the record (both button rows and the icon row) is
// built again at each setModel; the sign-in state is read from the user each time.
class PersonTopCollectionViewCell : public ui::CollectionViewCell {
public:
    std::string typeName() const override { return "PersonTopCollectionViewCell"; }
    void drawPersonTop();
    void setModel(const std::shared_ptr<const PersonTopModel>& model);
    const std::shared_ptr<const PersonTopModel>& model() const { return m_model; }
    std::weak_ptr<PersonTopCollectionViewCellDelegate> delegate;

    void loginAction(ui::Button& button);
    void quitAction(ui::Button& button);
    void topBtnFuntion(ui::Button& button);
    void usignBtnFuntion(ui::Button& button);

    std::shared_ptr<ui::ImageView> imgView, headImgView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Button> loginBtn, quitBtn;
    std::shared_ptr<PersonTopCollectionView> topCollectionView;

private:
    void setupUI();
    void showSignInState();
    std::shared_ptr<const PersonTopModel> m_model;
};

// A member entry of the grid: the picture S ÷ num square with its caption below.
class PersonTypeOneCollectionViewCell : public ui::CollectionViewCell {
public:
    std::string typeName() const override { return "PersonTypeOneCollectionViewCell"; }
    void drawPersonView();
    void setModel(const std::shared_ptr<const PersonViewModel>& model);
    std::shared_ptr<ui::ImageView> imgView;
    std::shared_ptr<ui::Label> myLabel;
    std::shared_ptr<const PersonViewModel> model;
};

// A member entry as a full-width row: a small picture at each end and the title after the left one.
class PersonTypeTwoCollectionViewCell : public ui::CollectionViewCell {
public:
    std::string typeName() const override { return "PersonTypeTwoCollectionViewCell"; }
    void drawPersonView();
    void setModel(const std::shared_ptr<const PersonViewModel>& model);
    std::shared_ptr<ui::Label> tiLabel;
    std::shared_ptr<ui::ImageView> leftImgView, rightImgView;
    std::shared_ptr<const PersonViewModel> model;

private:
    void placeFirstFrames();
};

} // namespace portico
