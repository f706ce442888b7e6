// The sign list. "天枰座" is the program's own spelling and stays as written.
#include "SignCatalogue.h"

const std::array<std::string_view, SignCount> SignCatalogue = {
    "水瓶座  1月21日-2月19日",   "双鱼座  2月20日-3月20日",   "白羊座  3月21日-4月19日",
    "金牛座  4月20日-5月20日",   "双子座  5月21日-6月21日",   "巨蟹座  6月21日-7月22日",
    "狮子座  7月23日-8月22日",   "处女座  8月23日-9月22日",   "天枰座  9月23日-10月22日",
    "天蝎座  10月23日-11月21日", "射手座  11月22日-12月21日", "摩羯座  12月22日-1月20日",
};
