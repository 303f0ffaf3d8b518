#pragma once
// Turns a group's exchange rules (its exclusions and last edition's pairs) into the draw's
// forbidden pairs over member positions, and chooses how the draw runs.
//
// Only pairs of two current members count: an exclusion or a past pair that names someone who
// is no longer in the group forbids nothing. Pure functions; thread-safe.

#include "backend/draw/ConstrainedRaffle.h"
#include "records/Exclusion.h"
#include "records/Pairing.h"

#include <QCoreApplication> // QT_TRANSLATE_NOOP: the texts reach people through notices
#include <string>
#include <string_view>
#include <vector>

namespace quorrel::backend {

inline constexpr std::string_view kNoDrawText =
    QT_TRANSLATE_NOOP("Notices", "No hay ningún sorteo posible con estas exclusiones");
inline constexpr std::string_view kRepeatsText = QT_TRANSLATE_NOOP(
    "Notices", "Algunas parejas de la edición anterior se repiten: sin repetirlas no había sorteo posible");

[[nodiscard]] std::vector<draw::ForbiddenPair> ForbiddenPairs(const std::vector<std::string>& members,
                                                              const std::vector<Exclusion>& exclusions);

[[nodiscard]] bool DrawPossibleWith(const std::vector<std::string>& members, const std::vector<Exclusion>& exclusions);

struct DrawPlan {
    enum class Kind {
        Plain,          // no rule applies: the draw as it always was
        Constrained,    // every exclusion and every past pair avoided
        RepeatsHistory, // exclusions avoided; past pairs had to be allowed again
        Impossible,     // not even the exclusions alone leave a draw
    };
    Kind kind = Kind::Plain;
    draw::AllowedPairs rules{0, {}};
};

// `previousPairings` are last edition's pairs (empty when the group repeats none).
[[nodiscard]] DrawPlan PlanDraw(const std::vector<std::string>& members, const std::vector<Exclusion>& exclusions,
                                const std::vector<Pairing>& previousPairings);

} // namespace quorrel::backend
