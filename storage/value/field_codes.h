#pragma once
// The pseudo field codes of templates and record displays, as bytes: each
// stands for the first non-empty field of its list (DBRecord::GetField,
// DBRecord::ResolveFieldCode). FROZEN: stored in output style templates.
inline constexpr int kFieldCodeAuthor = 255;
inline constexpr int kFieldCodeAuthorTitle = 250;
inline constexpr int kFieldCodeTitle = 254;
inline constexpr int kFieldCodeDate = 253;
