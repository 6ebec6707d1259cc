// The device and media services as the rest of the application meets them: plugged into the screens
// at start-up, and reset between tests.
#pragma once

namespace portico {

// The scanner into the side menu, native pages and web screens; the photo browser into the web screens; the
// video player page into the web containers.
void plugDeviceServices();

namespace testing {
// Stops what runs (location) and forgets the services' result blocks.
void resetDeviceServices();
} // namespace testing

} // namespace portico
