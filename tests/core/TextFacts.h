// What the tests know about the program's texts, written out here and never read from core/: a test that
// takes its expectation from the program's own tables cannot see a fault in them.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "SiteSettings.h"

// The chooser entries, top to bottom. "天枰座" is the program's own spelling of Libra.
inline constexpr std::array<std::string_view, 12> SignEntries = {
    "水瓶座  1月21日-2月19日",   "双鱼座  2月20日-3月20日",   "白羊座  3月21日-4月19日",
    "金牛座  4月20日-5月20日",   "双子座  5月21日-6月21日",   "巨蟹座  6月21日-7月22日",
    "狮子座  7月23日-8月22日",   "处女座  8月23日-9月22日",   "天枰座  9月23日-10月22日",
    "天蝎座  10月23日-11月21日", "射手座  11月22日-12月21日", "摩羯座  12月22日-1月20日",
};

// The list as the window opens.
inline constexpr std::array<std::string_view, 4> WelcomeRows = {
    "每个星座的不同性格，聚在一起，必然会产生不同的化学反应。",
    "你与他（她）的配对会如何？",
    "会是只羡鸳鸯不羡仙，还是欢喜怨家，还是如何的一对组合呢？",
    "本软件爱情配对帮助你们分析一下。",
};

// In place of a reading when the user's sign is not Aquarius.
inline constexpr std::string_view CoverageNoticeText = "目前仅提供水瓶座的星座配对，其他星座的配对敬请期待。";

// The last row of every result: a fixed lead-in, then the site's name and host, which are build settings.
inline std::string SiteLineText() {
    return std::string("想查看更多的星座配对信息，请登录") + std::string(SiteName) + "（" +
           std::string(SiteHost) + "）";
}

// One sign, and what an Aquarius user's reading with it as the partner must be about.
struct SignFacts {
    std::string_view english;  // names the sign in failure messages
    // Every name a reading could call the sign by, longest first: the name, the short form the texts use
    // ("水瓶属风"), other names Chinese texts give the same sign. A reading names no sign but Aquarius and
    // its partner.
    std::vector<std::string_view> names;
    // The reading's first row, character for character.
    std::string_view verdict;
    // What the reading must name: the partner's sign, or the element the two share, as the text words it.
    std::vector<std::string_view> mustName;
};

// Keyed by SignIndex, Aquarius first, as the choosers list the signs.
inline const std::vector<SignFacts> Signs = {
    {"Aquarius",
     {"水瓶座", "宝瓶座", "水瓶", "宝瓶"},
     "十二星座里，与水瓶座最理想的配对，就是另一个水瓶座。",
     {"另一个水瓶座", "同为风象星座"}},
    {"Pisces",
     {"双鱼座", "双鱼"},
     "这是一对不太平衡的组合，双鱼座心甘情愿地迁就水瓶座。",
     {"双鱼座", "双鱼属水"}},
    {"Aries",
     {"白羊座", "牡羊座", "白羊", "牡羊"},
     "你们相当合拍，但这段感情也像一场冒险的赌注。",
     {"白羊座", "风助火势"}},
    {"Taurus", {"金牛座", "金牛"}, "你们的组合算不上十分和谐。", {"金牛座", "土象"}},
    {"Gemini", {"双子座", "双子"}, "这又是一对令人称羡的出色组合！", {"同为风象星座"}},
    {"Cancer", {"巨蟹座", "巨蟹"}, "要小心，这很可能只是一段短暂的恋情。", {"巨蟹座", "水象"}},
    {"Leo", {"狮子座", "狮子"}, "这是一对需要不断为感情注入新意的组合。", {"狮子座", "属火"}},
    {"Virgo", {"处女座", "室女座", "处女", "室女"}, "你们是一对不太可能走到一起的组合。", {"处女座"}},
    {"Libra",
     {"天枰座", "天秤座", "天枰", "天秤"},
     "你们并不算般配，却被爱情紧紧地拉在了一起。",
     {"同为风象星座"}},
    {"Scorpio",
     {"天蝎座", "天蝎"},
     "这是一对麻烦不断的组合，你们之间的共同点少之又少。",
     {"天蝎座", "风与水"}},
    {"Sagittarius",
     {"射手座", "人马座", "射手", "人马"},
     "你们是一对美满和谐、十分登对的伴侣。",
     {"射手座", "风遇上火"}},
    {"Capricorn",
     {"摩羯座", "魔羯座", "山羊座", "摩羯", "魔羯"},
     "你们之间的沟通并不容易。",
     {"摩羯座", "属土"}},
};
