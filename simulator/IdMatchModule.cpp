// The ID-match list: at most 2001 records, replaced whole by a paged download and read back in
// pages; and the one-tag identification that the console collects the list with.
#include <cstring>
#include <optional>

#include "Modules.h"
#include "ParameterMemory.h"
#include "PayloadsIdMatch.h"
#include "Protocol.h"
#include "Scenario.h"
#include "TagFieldModule.h"

namespace sim {

namespace idm = payload::idm;

namespace {

class IdMatchModule : public Module {
public:
    explicit IdMatchModule(ReaderModel &model) : model_(model) {
        if (const Scenario *scenario = model.scenario()) list_ = scenario->idMatch;
        model.Register(proto::kCmdIdentifyOne, [this](auto req) { return IdentifyOne(req); });
        model.Register(proto::kCmdIdmDownloadBegin, [this](auto req) { return Begin(req); });
        model.Register(proto::kCmdIdmDownloadPart, [this](auto req) { return Part(req); });
        model.Register(proto::kCmdIdmDownloadEnd, [this](auto req) { return End(req); });
        model.Register(proto::kCmdIdmUploadPage, [this](auto req) { return Page(req); });
    }

    // The list lives through a reset; a download that was under way does not.
    void Boot() override { staging_.reset(); }

private:
    struct Staging {
        uint16_t token = 0;
        uint8_t idLength = 12;
        size_t total = 0;
        std::vector<IdMatchEntry> records;
    };

    Reply IdentifyOne(std::span<const uint8_t> req) {
        if (req.size() != 1) return Status(proto::kDevBadRequest);
        TagField &field = model_.Get<TagFieldModule>().Field();
        auto answer = [](const uint8_t *id, size_t n) {
            Reply r;
            r.data.resize(1 + n);
            r.data[0] = static_cast<uint8_t>(n);
            std::memcpy(r.data.data() + 1, id, n);
            return r;
        };
        // The tags answer in turn, call by call, so that a collection sees the whole field.
        switch (req[0]) {
        case TAG_ISO18000_6B: {
            if (field.iso.empty()) return Status(proto::kDevNoTag);
            const IsoTag &t = field.iso[isoTurn_++ % field.iso.size()];
            return answer(t.memory.data(), IsoTag::kUidBytes);
        }
        case TAG_GEN2_EPC:
        case TAG_GEN2_TID:
            for (size_t i = 0; i < field.gen2.size(); ++i) {
                const Gen2Tag &t = field.gen2[gen2Turn_++ % field.gen2.size()];
                if (t.killed) continue;
                if (req[0] == TAG_GEN2_EPC) return answer(t.epcBank.data() + 4, t.Epc().size());
                return answer(t.tid.data(), TidWords() * 2);
            }
            return Status(proto::kDevNoTag);
        default: return Status(proto::kDevBadRequest);
        }
    }

    // The TID length of the fixed-length identification, as the field module reads it.
    size_t TidWords() const {
        const uint8_t words = model_.Get<ParameterModule>().At(para::kTidLength);
        return (words == 0 || words > Gen2Tag::kTidWords) ? 4 : words;
    }

    Reply Begin(std::span<const uint8_t> req) {
        if (req.size() != idm::kBeginRequest || !idm::ValidIdLength(req[0])) return Status(proto::kDevBadRequest);
        const size_t total = payload::GetU16(req.data() + 1);
        if (total > idm::kMaxRecords) return Status(proto::kDevBadRequest);
        // A new download ends any other that was left unfinished. Its token becomes the list's
        // generation if it takes, so it is never the generation of the list held now; nor 0.
        do ++lastToken_;
        while (lastToken_ == 0 || lastToken_ == generation_);
        staging_ = Staging{lastToken_, req[0], total, {}};
        staging_->records.reserve(total);
        Reply r;
        r.data.resize(2);
        payload::PutU16(r.data.data(), staging_->token);
        return r;
    }

    Reply Part(std::span<const uint8_t> req) {
        if (req.size() < idm::kPartHead || !Current(req)) return Status(proto::kDevBadRequest);
        Staging &s = *staging_;
        const auto records = req.subspan(idm::kPartHead);
        // Parts come in order, each one where the last ended, and never beyond the total.
        const bool inOrder = payload::GetU16(req.data() + 2) == s.records.size();
        const long n = idm::ForEachRecord(records, s.total - s.records.size(), [](uint8_t, const uint8_t *) {});
        if (!inOrder || n <= 0) {
            staging_.reset();
            return Status(proto::kDevBadRequest);
        }
        idm::ForEachRecord(records, s.total, [&](uint8_t type, const uint8_t *id) {
            IdMatchEntry e;
            e.type = type;
            std::copy(id, id + idm::IdBytes(type), e.id.begin());
            s.records.push_back(e);
        });
        return Reply{};
    }

    Reply End(std::span<const uint8_t> req) {
        if (req.size() != idm::kEndRequest) return Status(proto::kDevBadRequest);
        if (!Current(req)) {
            // The end of the download that replaced the list, asked again after its reply was lost.
            const bool again = downloaded_ && payload::GetU16(req.data()) == generation_ &&
                               payload::GetU16(req.data() + 2) == list_.size();
            return again ? Reply{} : Status(proto::kDevBadRequest);
        }
        Staging s = std::move(*staging_);
        staging_.reset();
        if (payload::GetU16(req.data() + 2) != s.total || s.records.size() != s.total) return Status(proto::kDevBadRequest);
        list_ = std::move(s.records);
        idLength_ = s.idLength;
        generation_ = s.token;
        downloaded_ = true;
        return Reply{};
    }

    // True when the request's token names the download under way.
    bool Current(std::span<const uint8_t> req) const {
        return staging_ && payload::GetU16(req.data()) == staging_->token;
    }

    Reply Page(std::span<const uint8_t> req) {
        if (req.size() != idm::kPageRequest) return Status(proto::kDevBadRequest);
        const size_t first = payload::GetU16(req.data());
        const size_t most = payload::GetU16(req.data() + 2);
        if (most == 0 || first > list_.size()) return Status(proto::kDevBadRequest);
        size_t bytes = 0;
        const size_t n = idm::FitRecords(first, list_.size(), most, idm::kMaxPageBytes,
                                         [&](size_t i) { return list_[i].type; }, bytes);
        Reply r;
        r.data.resize(idm::kPageHead + bytes);
        payload::PutU16(r.data.data(), generation_);
        payload::PutU16(r.data.data() + 2, uint32_t(list_.size()));
        payload::PutU16(r.data.data() + 4, uint32_t(first));
        payload::PutU16(r.data.data() + 6, uint32_t(n));
        uint8_t *out = r.data.data() + idm::kPageHead;
        for (size_t i = first; i < first + n; ++i) out += idm::PutRecord(out, list_[i].type, list_[i].id.data());
        return r;
    }

    ReaderModel &model_;
    std::vector<IdMatchEntry> list_;
    uint8_t idLength_ = 12;
    uint16_t generation_ = 1;
    bool downloaded_ = false;   // the list came by a download, under the token that is its generation
    uint16_t lastToken_ = 0;
    std::optional<Staging> staging_;
    size_t isoTurn_ = 0;
    size_t gen2Turn_ = 0;
};

}  // namespace

std::unique_ptr<Module> MakeIdMatchModule(ReaderModel &model) { return std::make_unique<IdMatchModule>(model); }

}  // namespace sim
