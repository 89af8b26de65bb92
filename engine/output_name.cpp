#include "engine/output_name.h"

#include <system_error>

#include "engine/account_text.h"

namespace pelmox {

namespace fs = std::filesystem;

std::string timeStamp(const std::tm& time) {
    char buffer[64];
    const std::size_t n = std::strftime(buffer, sizeof buffer, "%Y%m%d%H%M%S", &time);
    return std::string(buffer, n);
}

void avoidClash(fs::path& ofn, const std::tm& time, TextSink& outBox) {
    std::error_code ec;
    if (!fs::exists(ofn, ec)) {
        return;
    }
    outBox.AppendText(fillIn("Output file %s already exists!\r\n", {ofn.u8string()}));
    const fs::path extension = ofn.extension();
    ofn.replace_extension(fs::u8path("." + timeStamp(time)));
    ofn += extension;
    outBox.AppendText(fillIn("Saving output in %s ... \r\n", {ofn.u8string()}));
}

}  // namespace pelmox
