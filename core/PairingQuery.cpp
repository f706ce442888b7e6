#include "PairingQuery.h"

#include "PairingTexts.h"

ResultLines ComposePairing(SignIndex first, SignIndex second) {
    ResultLines result;
    if (first != AquariusIndex) {
        result.push_back(CoverageNotice);
        result.push_back(SiteLine);
        return result;
    }
    if (IsSignIndex(second)) {
        for (std::string_view line : PairingReadings[static_cast<std::size_t>(second)])
            result.push_back(line);
    }
    result.push_back({});
    result.push_back({});
    result.push_back(SiteLine);
    return result;
}
