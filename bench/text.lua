-- text: build a text of about 1 MB line by line, then search, cut, count and
-- replace in it, ten rounds (see text.bas for the same work).

local function count(s, sought)
  local n, at = 0, 1
  while true do
    local first, last = s:find(sought, at, true)
    if not first then return n end
    n, at = n + 1, last + 1
  end
end

local function find_last(s, sought)
  local found, at = 0, 1
  while true do
    local first = s:find(sought, at, true)
    if not first then return found end
    found, at = first, first + 1
  end
end

local function trim(s)
  return (s:gsub("^ +", ""):gsub(" +$", ""))
end

local function main()
  local lines = {}
  for i = 1, 20000 do
    lines[#lines + 1] = "line " .. i .. ": the quick brown fox jumps over the lazy dog\n"
  end
  local text = table.concat(lines)
  local n = #text
  for r = 1, 10 do
    n = n + count(text, "fox")
    local replaced = text:gsub("dog", "cat")
    n = n + count(replaced, "cat") + count(replaced, "dog")
    n = n + (text:find("line 12345:", 1, true) or 0)
    n = n + find_last(text, "line 1")
    n = n + count(text:sub(1000 * r, 1000 * r + 4999):upper(), "FOX")
    for j = 1, 200 do
      local start = j * 4000 + r
      local piece = text:sub(start, start + 19)
      n = n + #trim(piece) + (piece:find("o", 1, true) or 0)
    end
  end
  print("checksum " .. n)
end

main()
