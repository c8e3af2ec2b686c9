// The deployment file's reader over arbitrary text.
#include "net/Deployment.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DeploymentData d;
    std::string error;
    // Text the parser rejects is a normal result, so the run just ends.
    if (ParseDeployment(std::string_view(reinterpret_cast<const char*>(data), size), d, error)) {
        // Accepted data must have a modulus from 1 to kKeyCount inclusive and a nonzero interval;
        // otherwise the trap makes the fuzzer report this input.
        if (d.keyIndexModulus == 0 || d.keyIndexModulus > DeploymentData::kKeyCount ||
            d.keyChangeInterval == 0) {
            __builtin_trap();
        }
    }
    return 0;
}
