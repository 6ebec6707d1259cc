// The three position providers the bridge chooses from by "loactionService_ios": `getLocationModel`
// (the system's location service, with its checks and alerts), `BaiduLocation` and `TencentLocation`
// (stand-ins for the two vendors' location SDKs: the same desktop location service, started without
// checks). Each answers its result block with the location text per fix; in one-shot mode (keepGPS
// off) it stops before it answers, so it answers once.
//
// Threads: main queue only; fixes, answers and alerts on the main queue.
#pragma once

#include "platform/device/LocationSource.h"

#include <functional>
#include <memory>
#include <string>

namespace portico {

// {"Latitude":"%f","Longitude":"%f"}, six decimals, with a full stop in every locale.
std::string locationText(double latitude, double longitude);

class LocationProvider {
public:
    using Finishi = std::function<void(const std::string& text)>;
    virtual ~LocationProvider() = default;

    bool keepGPS() const { return m_keepGPS; }
    double distance() const { return m_distance; }
    void setKeepGPS(bool keep) { m_keepGPS = keep; }
    // Metres between fixes; 0: no filter. A running provider takes it at once.
    void setDistance(double metres);
    bool isRunning() const { return m_running; }
    // Stops and forgets the source, the mode and the filter (the tests' reset).
    void forget();

protected:
    LocationProvider() = default;
    void startUpdates();
    void stopUpdates();
    virtual void fixed(const device::LocationFix& fix);
    virtual void failed(device::LocationError error) { (void)error; }
    virtual const Finishi& finishi() const = 0;

    std::unique_ptr<device::LocationSource> m_source;

private:
    bool m_keepGPS = false;
    double m_distance = 0;
    bool m_running = false;
};

class getLocationModel : public LocationProvider {
public:
    static getLocationModel& location();
    static constexpr const char* kFailure = "定位失败";

    Finishi getLocationFinishi;
    void setGetLocationFinishi(Finishi f) { getLocationFinishi = std::move(f); }
    // Alerts when the services are off or access is refused; else starts 0.05 s later.
    void startWorking();
    void stopWorking();

protected:
    void failed(device::LocationError error) override;
    const Finishi& finishi() const override { return getLocationFinishi; }

private:
    getLocationModel() = default;
    unsigned m_generation = 0;
};

class BaiduLocation : public LocationProvider {
public:
    static BaiduLocation& baiduLocation();
    Finishi BaiduLocationFinishi;
    void setBaiduLocationFinishi(Finishi f) { BaiduLocationFinishi = std::move(f); }
    void startBaiduLocation() { startUpdates(); }
    void stopBaiduLocation() { stopUpdates(); }

protected:
    const Finishi& finishi() const override { return BaiduLocationFinishi; }

private:
    BaiduLocation() = default;
};

class TencentLocation : public LocationProvider {
public:
    static TencentLocation& location();
    // The vendor key of the settings ("tx_location_key"); never logged.
    static std::string apiKey();

    Finishi TencentLocationFinishi;
    void setTencentLocationFinishi(Finishi f) { TencentLocationFinishi = std::move(f); }
    void startTencentWorking() { startUpdates(); }
    void stopTentcentWorking() { stopUpdates(); }

protected:
    void failed(device::LocationError error) override;
    const Finishi& finishi() const override { return TencentLocationFinishi; }

private:
    TencentLocation() = default;
};

// The alert that leads to the settings (titles from "startlocation..."); its "go" button opens
// nothing on a desktop, which has no per-application location switch.
void showLocationSettingsAlert(bool goFirst);

namespace testing {
// Stops the three providers and forgets their blocks and modes.
void resetLocationProviders();
} // namespace testing

} // namespace portico
