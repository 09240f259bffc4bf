// Gen2 security: passwords, lock, kill and EAS on the tag the reader singles out.
//
// As a Gen2 tag does: the password operations, the lock and the EAS change need the secured
// state (the tag's access password, or none when that password is 0); the passwords live in the
// reserved bank and obey the locks of their areas; a permanent lock state stays for good; a kill
// password of 0 never kills.
#include <algorithm>

#include "Modules.h"
#include "PayloadsSecurity.h"
#include "Protocol.h"
#include "TagFieldModule.h"

namespace sim {

namespace {

constexpr size_t kKillWord = 0, kAccessWord = 2, kPasswordWords = 2;


class SecurityModule : public Module {
public:
    explicit SecurityModule(ReaderModel &model) : model_(model) {
        model.Register(proto::kCmdGen2SetAccessPassword, [this](auto req) { return SetPassword(req, kAccessWord); });
        model.Register(proto::kCmdGen2GetAccessPassword, [this](auto req) { return GetPassword(req, kAccessWord); });
        model.Register(proto::kCmdGen2SetKillPassword, [this](auto req) { return SetPassword(req, kKillWord); });
        model.Register(proto::kCmdGen2GetKillPassword, [this](auto req) { return GetPassword(req, kKillWord); });
        model.Register(proto::kCmdGen2Kill, [this](auto req) { return Kill(req); });
        model.Register(proto::kCmdGen2ChangeEas, [this](auto req) { return ChangeEas(req); });
        model.Register(proto::kCmdGen2Lock, [this](auto req) { return Lock(req); });
        model.Register(proto::kCmdGen2EasAlarm, [this](auto req) { return EasAlarm(req); });
    }

private:
    TagFieldModule &Tags() const { return model_.Get<TagFieldModule>(); }

    // The singled-out tag, secured by `password`; otherwise null with the status to answer.
    Gen2Tag *Secured(uint32_t password, uint8_t &status) const {
        Gen2Tag *tag = Tags().SingledOutGen2();
        if (!tag) {
            status = proto::kDevNoTag;
            return nullptr;
        }
        if (tag->AccessWith(password) != Gen2Tag::Access::kSecured) {
            status = proto::kDevAccessDenied;
            return nullptr;
        }
        status = proto::kDevOk;
        return tag;
    }

    Reply SetPassword(std::span<const uint8_t> req, size_t word) {
        if (req.size() != payload::kPasswordPairBytes) return Status(proto::kDevBadRequest);
        uint8_t status;
        Gen2Tag *tag = Secured(payload::GetU32(req.data()), status);
        if (!tag) return Status(status);
        if (!tag->MayWrite(kBankReserved, word, kPasswordWords, true)) return Status(proto::kDevAccessDenied);
        std::copy_n(req.begin() + payload::kPasswordBytes, payload::kPasswordBytes, tag->reserved.begin() + 2 * word);
        return Status(proto::kDevOk);
    }

    Reply GetPassword(std::span<const uint8_t> req, size_t word) {
        if (req.size() != payload::kPasswordBytes) return Status(proto::kDevBadRequest);
        uint8_t status;
        Gen2Tag *tag = Secured(payload::GetU32(req.data()), status);
        if (!tag) return Status(status);
        if (!tag->MayRead(kBankReserved, word, kPasswordWords, true)) return Status(proto::kDevAccessDenied);
        const auto from = tag->reserved.begin() + 2 * word;
        return Reply{proto::kDevOk, std::vector<uint8_t>(from, from + payload::kPasswordBytes)};
    }

    Reply Kill(std::span<const uint8_t> req) {
        if (req.size() != payload::kPasswordBytes) return Status(proto::kDevBadRequest);
        Gen2Tag *tag = Tags().SingledOutGen2();
        if (!tag) return Status(proto::kDevNoTag);
        const uint32_t password = payload::GetU32(req.data());
        if (password == 0 || password != tag->KillPassword()) return Status(proto::kDevAccessDenied);
        tag->killed = true;
        return Status(proto::kDevOk);
    }

    Reply ChangeEas(std::span<const uint8_t> req) {
        if (req.size() != payload::kEasRequestBytes || req[payload::kPasswordBytes] > 1)
            return Status(proto::kDevBadRequest);
        uint8_t status;
        Gen2Tag *tag = Secured(payload::GetU32(req.data()), status);
        if (!tag) return Status(status);
        tag->eas = req[payload::kPasswordBytes] == 1;
        return Status(proto::kDevOk);
    }

    // Each [mask, action] pair sets the masked bits of its area's state to the action's bits.
    // A lock that would change a permanent state changes nothing at all.
    Reply Lock(std::span<const uint8_t> req) {
        if (req.size() != payload::kLockRequestBytes) return Status(proto::kDevBadRequest);
        const auto pairs = req.subspan(payload::kPasswordBytes);
        for (uint8_t b : pairs)
            if (b > 3) return Status(proto::kDevBadRequest);
        uint8_t status;
        Gen2Tag *tag = Secured(payload::GetU32(req.data()), status);
        if (!tag) return Status(status);
        uint16_t bits = 0;
        for (uint8_t a = 0; a < Gen2Tag::kLockAreas; ++a) {
            const uint8_t mask = pairs[2 * a], action = pairs[2 * a + 1];
            const Gen2Tag::LockState old = tag->Lock(static_cast<Gen2Tag::LockArea>(a));
            const auto state = static_cast<Gen2Tag::LockState>((old & ~mask) | (action & mask));
            if (Gen2Tag::Permanent(old) && state != old) return Status(proto::kDevAccessDenied);
            bits = uint16_t(bits | (unsigned(state) << (2 * a)));
        }
        tag->lockBits = bits;
        return Status(proto::kDevOk);
    }

    Reply EasAlarm(std::span<const uint8_t> req) {
        if (!req.empty()) return Status(proto::kDevBadRequest);
        const auto &tags = Tags().Field().gen2;
        const bool alarm = std::any_of(tags.begin(), tags.end(), [](const Gen2Tag &t) { return t.eas && !t.killed; });
        return Status(alarm ? proto::kDevOk : proto::kDevNoTag);
    }

    ReaderModel &model_;
};

}  // namespace

std::unique_ptr<Module> MakeSecurityModule(ReaderModel &model) { return std::make_unique<SecurityModule>(model); }

}  // namespace sim
