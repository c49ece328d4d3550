#pragma once

#include <string_view>

// The packed configuration: product identity, the one window and the content
// policy. Compiled in; nothing here is read from the environment.
namespace kinloom::host {

inline constexpr std::string_view kProductName = "Kinloom";
// From the version set in CMake, which the package carries too.
inline constexpr std::string_view kProductVersion = KINLOOM_VERSION;
inline constexpr std::string_view kWebsite = "https://kinloom.org/";
// Names the data directory: it must never change, or an existing store is lost.
inline constexpr std::string_view kAppId = "org.kinloom.Kinloom";
inline constexpr std::string_view kStoreFileName = "kinloom.db";
// The name WebDriver sessions ask for as browserName (kinloom-e2e only).
inline constexpr std::string_view kAutomationName = "kinloom";

inline constexpr int kWindowWidth = 960;
inline constexpr int kWindowHeight = 680;
inline constexpr int kWindowMinWidth = 800;
inline constexpr int kWindowMinHeight = 560;

// The document is served from its own scheme and origin.
inline constexpr std::string_view kScheme = "kinloom";
inline constexpr std::string_view kHost = "localhost";
inline constexpr std::string_view kOrigin = "kinloom://localhost";
inline constexpr std::string_view kStartUri = "kinloom://localhost/";

// Where the packed files live inside the program's resources.
inline constexpr std::string_view kDocumentResourceRoot = "/org/kinloom/Kinloom/document";
inline constexpr std::string_view kHostResourceRoot = "/org/kinloom/Kinloom/host";

// Set per executable: only kinloom-e2e lets WebDriver drive the window.
extern const bool kAutomationAllowed;

}  // namespace kinloom::host
