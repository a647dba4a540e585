#pragma once
// The download bounds of a deployment: keys under "downloads" (maxTextBytes, maxImageBytes,
// maxRedirects, connectTimeoutMs, totalTimeoutMs, lowSpeedBytesPerSecond, lowSpeedSeconds,
// maxImageSide) and the top-level "caFile" and "allowHttp".
#include "engine/deployment.h"
#include "engine/downloads.h"

namespace engine {

/// The built-in bounds with the deployment's values over them. A value that is not a whole
/// number in its range (byte and pixel counts at least 1, times and redirects at least 0) or
/// not of its type keeps the built-in bound, with one diagnostic line naming the key.
/// "allowHttp" is false unless the deployment sets it true: https only by default.
DownloadLimits downloadLimitsFrom(const Deployment& deployment);

}  // namespace engine
