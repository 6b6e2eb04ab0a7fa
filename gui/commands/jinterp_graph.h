// kav's graphics commands: graph, scatter, addgraph, window, xscale,
// yscale, line, border, skip, distrib, clear, save, xlog, ylog and light. Each acts on the
// current graph window (window selects it) and tells what it did with a
// line ending "(graphic window #k)"; refused arguments get their message
// through interp_error. graph and scatter change their mode flags even
// when they refuse the variable list.
#pragma once

#include <string_view>

namespace kav {

struct kav_session;

void graph_command(kav_session& session, std::string_view args);
void scatter_graph_command(kav_session& session, std::string_view args);
void addgraph_command(kav_session& session, std::string_view args);
void window_command(kav_session& session, std::string_view args);
void xscale_command(kav_session& session, std::string_view args);
void yscale_command(kav_session& session, std::string_view args);
void line_command(kav_session& session, std::string_view args);
void border_command(kav_session& session, std::string_view args);
void skip_command(kav_session& session, std::string_view args);
void distrib_command(kav_session& session, std::string_view args);
void clear_command(kav_session& session, std::string_view args);
// The view: log X and Y axes and the light theme, each on/off.
void xlog_command(kav_session& session, std::string_view args);
void ylog_command(kav_session& session, std::string_view args);
void light_command(kav_session& session, std::string_view args);
void save_command(kav_session& session, std::string_view args);

}  // namespace kav
