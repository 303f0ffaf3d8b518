#include "backend/draw/RealRaffle.h"

#include "common/Log.h"

#include <string>

namespace quorrel::draw {

std::int32_t SeededRandom::Range(std::int32_t minInclusive, std::int32_t maxExclusive)
{
    return std::uniform_int_distribution<std::int32_t>(minInclusive, maxExclusive - 1)(_engine);
}

DrawRandom& SystemRandom()
{
    // Seeded from the system's random device: who gives to whom must not be predictable.
    thread_local SeededRandom random((std::uint64_t(std::random_device{}()) << 32) ^ std::random_device{}());
    return random;
}

} // namespace quorrel::draw

void RealRaffle(std::int32_t count, std::vector<std::int32_t>& indexList, quorrel::draw::DrawRandom& random)
{
    indexList.clear();
    if (count <= 0)
        return;
    if (count == 1) {
        // A single member can only draw themselves; every attempt would be abandoned.
        quorrel::log::error("SORTEO IMPOSIBLE: un solo participante");
        return;
    }

    std::vector<std::int32_t> candidates;
    auto restart = [&] {
        indexList.clear();
        candidates.clear();
        for (std::int32_t position = 0; position < count; ++position)
            candidates.push_back(position);
    };
    restart();

    for (std::int32_t i = 0; i < count;) {
        quorrel::log::debug("BUSCANDO PAREJA PARA:" + std::to_string(i));
        auto r = random.Range(0, static_cast<std::int32_t>(candidates.size()));
        std::int32_t pick = candidates[static_cast<std::size_t>(r)];
        if (pick == i) {
            // Restarting the whole attempt (not redrawing this position) keeps the result uniform.
            quorrel::log::debug("REPETIMOS SORTEO:" + std::to_string(pick) + " == " + std::to_string(i));
            restart();
            i = 0;
            continue;
        }
        quorrel::log::debug("ENCONTRADO:" + std::to_string(pick));
        indexList.push_back(pick);
        candidates.erase(candidates.begin() + r);
        ++i;
    }

    for (std::size_t position = 0; position < indexList.size(); ++position)
        quorrel::log::debug(std::to_string(position) + ":" + std::to_string(indexList[position]));
}

bool CheckExceptions() { return true; }
