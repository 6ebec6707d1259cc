/*
 * Builds the header's picture and label once in prepare, lays them out in placeSubviews, and
 * changes text and animation as the pull goes on. The overridden setters call the base class
 * first, because showPicture reads the state and percentage back from it. The subviews are held
 * weakly, so each user checks that they exist.
 */
#include "web/MyDIYHeader.h"

#include "platform/foundation/Bundle.h"
#include "settings/SettingsReaders.h"

namespace portico {

void MyDIYHeader::prepare() {
    ui::RefreshHeader::prepare();
    setHeight(kHeight);

    auto image = std::make_shared<ui::ImageView>();
    image->setContentMode(ui::ContentMode::ScaleAspectFit);
    image->setClipsToBounds(true);
    // Without a picture the view is still added, and m_pictureSize stays zero, which placeSubviews
    // takes as the sign for its default size.
    if (const auto path = fnd::Bundle::main().pathForResource("refresh", "gif")) {
        if (auto picture = ui::Image::fromFile(*path)) {
            m_pictureSize = {static_cast<double>(picture->pixelWidth()),
                             static_cast<double>(picture->pixelHeight())};
            image->setImage(picture);
        }
    }
    addSubview(image);
    // The view tree owns the image after addSubview; this weak reference must be set before
    // showPicture, which finds the image through it.
    m_headerImage = image;
    showPicture();

    auto text = std::make_shared<ui::Label>();
    text->setTextColor(ui::Color::black());
    text->setFont(ui::Font::boldSystemFont(16));
    text->setTextAlignment(ui::TextAlignment::Center);
    text->setText(kIdleText);
    addSubview(text);
    m_label = text;
}

void MyDIYHeader::placeSubviews() {
    auto image = headerImage();
    auto text = label();
    if (!image || !text) return;
    const double w = width(), h = height();
    // The height is fixed at 30 and the width follows the proportions: a 120 × 60 picture shows as
    // 60 × 30. The test for positive sizes also prevents a division by zero.
    const ui::Size shown = m_pictureSize.width > 0 && m_pictureSize.height > 0
                               ? ui::Size{m_pictureSize.width / m_pictureSize.height * 30, 30}
                               : ui::Size{30, 30};
    if (settingText("refreshType") == "0") {
        text->setHidden(false);
        text->setBounds({0, 0, 0.4 * w, h});
        text->setCenter({w / 2, h / 2});
        image->setBounds({0, 0, shown.width, shown.height});
        // The text must be placed first, since its left edge positions the picture. At a width of
        // 320 the text is 128 wide and starts at 96, so the picture is centred at 66.
        image->setCenter({text->frame().minX() - 30, h / 2});
    } else {
        text->setHidden(true);
        image->setBounds({0, 0, shown.width, shown.height});
        image->setCenter({w / 2, h / 2});
    }
}

// The animated picture runs only while the header shows (pulled into sight or refreshing). Above
// the page it is out of sight, and each of its frames would still redraw the whole window: ten times
// a second for as long as the page is shown.
void MyDIYHeader::showPicture() {
    auto image = headerImage();
    if (!image) return;
    if (state() != ui::RefreshState::Idle || pullingPercent() > 0)
        image->startAnimating();
    else
        image->stopAnimating();
}

void MyDIYHeader::setPullingPercent(double percent) {
    ui::RefreshHeader::setPullingPercent(percent);
    showPicture();
}

void MyDIYHeader::setState(ui::RefreshState newState) {
    // Repeated reports of the same state stop here, before the base class or the label is touched.
    if (newState == state()) return;
    ui::RefreshHeader::setState(newState);
    showPicture();
    auto text = label();
    if (!text) return;
    switch (newState) {
    case ui::RefreshState::Idle:
        text->setText(kIdleText);
        break;
    case ui::RefreshState::Pulling:
        text->setText(kPullingText);
        break;
    case ui::RefreshState::Refreshing:
        text->setText(kRefreshingText);
        break;
    // Other states keep the text that is already shown.
    default:
        break;
    }
}

} // namespace portico
