#include "platform/sip/sdp_offer_answer.h"

#include <gtest/gtest.h>

namespace dk6::sip {
namespace {

std::string Offer(const std::string& media_lines) {
  return "v=0\r\no=- 1 1 IN IP4 10.0.0.5\r\ns=-\r\nc=IN IP4 10.0.0.5\r\nt=0 0\r\n" + media_lines;
}

TEST(SdpTest, TheCodecIsThePreferredOneTheOfferCarriesElseTheOffersFirstUsableOne) {
  struct Case {
    const char* name;
    std::string media;
    std::vector<int> preference;
    AudioCodec codec;
    int pt;
    int event_pt;
  };
  const std::string telephone_event = "a=rtpmap:96 telephone-event/8000\r\na=fmtp:96 0-15\r\n";
  const std::vector<Case> cases = {
      {"static types without rtpmap", "m=audio 4000 RTP/AVP 8 0\r\n", {0, 8, 3}, AudioCodec::kPcmu, 0, -1},
      {"preference wins over offer order",
       "m=audio 4000 RTP/AVP 0 8 96\r\n" + telephone_event,
       {8, 0, 3},
       AudioCodec::kPcma,
       8,
       96},
      {"dynamic type named by rtpmap",
       "m=audio 4000 RTP/AVP 112 96\r\na=rtpmap:112 pcmu/8000\r\n" + telephone_event,
       {0, 8, 3},
       AudioCodec::kPcmu,
       112,
       96},
      {"first of the offer we carry",
       "m=audio 4000 RTP/AVP 18 3 8\r\na=rtpmap:18 G729/8000\r\n",
       {0},
       AudioCodec::kGsm,
       3,
       -1},
      {"rejected stream skipped",
       "m=audio 0 RTP/AVP 0\r\nm=audio 4002 RTP/AVP 8\r\n",
       {0, 8},
       AudioCodec::kPcma,
       8,
       -1},
      {"video before audio",
       "m=video 5000 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\nm=audio 4000 RTP/AVP 0\r\n",
       {0},
       AudioCodec::kPcmu,
       0,
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto offer = ParseSdp(Offer(c.media));
    ASSERT_TRUE(offer);
    const auto choice = ChooseFromOffer(*offer, c.preference);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->codec, c.codec);
    EXPECT_EQ(choice->payload_type, c.pt);
    EXPECT_EQ(choice->telephone_event_pt, c.event_pt);
    EXPECT_EQ(choice->remote_address, "10.0.0.5");
  }
}

TEST(SdpTest, OffersWithoutUsableAudioGiveNoChoiceAndBrokenTextNoDescription) {
  for (const std::string& media :
       {std::string("m=audio 4000 RTP/AVP 18\r\na=rtpmap:18 G729/8000\r\n"), std::string("m=audio 4000 RTP/SAVP 0\r\n"),
        std::string("m=video 4000 RTP/AVP 0\r\n"), std::string("m=audio 4000 RTP/AVP 96\r\na=rtpmap:96 PCMU/16000\r\n"),
        std::string("")}) {
    const auto offer = ParseSdp(Offer(media));
    ASSERT_TRUE(offer) << media;
    EXPECT_FALSE(ChooseFromOffer(*offer, {0, 8, 3})) << media;
  }
  for (const char* text : {"", "m=audio 4000 RTP/AVP 0\r\n", "v=1\r\n", "v=0\r\nm=audio 99999 RTP/AVP 0\r\n",
                           "v=0\r\nc=IN\r\n", "v=0\r\nxyz\r\n"})
    EXPECT_FALSE(ParseSdp(text)) << text;
}

TEST(SdpTest, TheAnswerKeepsEveryOfferedLineAndNamesOnlyTheChosenFormats) {
  const auto offer =
      ParseSdp(Offer("m=video 5000 RTP/AVP 96\r\nm=audio 4000 RTP/AVP 0 8 101\r\na=rtpmap:101 "
                     "telephone-event/8000\r\na=sendonly\r\n"));
  ASSERT_TRUE(offer);
  const auto choice = ChooseFromOffer(*offer, {8});
  ASSERT_TRUE(choice);
  const std::string answer = WriteAnswer(*offer, *choice, LocalMedia{"127.0.0.1", 17400, 42, 2});
  EXPECT_EQ(answer,
            "v=0\r\no=- 42 2 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
            "m=video 0 RTP/AVP 96\r\n"
            "m=audio 17400 RTP/AVP 8 101\r\na=rtpmap:8 PCMA/8000\r\na=rtpmap:101 telephone-event/8000\r\n"
            "a=fmtp:101 0-15\r\na=ptime:20\r\na=recvonly\r\n");
  // Our answer reads back as the same choice.
  const auto again = ParseSdp(answer);
  ASSERT_TRUE(again);
  const auto read = ChooseFromAnswer(*again);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->codec, AudioCodec::kPcma);
  EXPECT_EQ(read->telephone_event_pt, 101);
  EXPECT_EQ(read->remote_port, 17400);
}

TEST(SdpTest, OurOfferListsTheCodecsInPreferenceOrder) {
  const std::string offer = WriteOffer({3, 0, 8}, LocalMedia{"192.0.2.1", 17402, 7, 1});
  EXPECT_NE(offer.find("m=audio 17402 RTP/AVP 3 0 8 101\r\n"), std::string::npos);
  EXPECT_NE(offer.find("c=IN IP4 192.0.2.1\r\n"), std::string::npos);
  const auto parsed = ParseSdp(offer);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(ChooseFromAnswer(*parsed)->codec, AudioCodec::kGsm);
}

}  // namespace
}  // namespace dk6::sip
