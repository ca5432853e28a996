import type { SidebarProps } from '../view-props';

/** Placeholder until the sidebar (Part 3.103) lands. */
export function Sidebar({ onNavigate }: SidebarProps) {
  return (
    <nav className="hidden w-72 shrink-0 flex-col gap-1 border-r border-surface-hover p-3 md:flex">
      <button type="button" onClick={() => onNavigate('videos')}>Videos</button>
      <button type="button" onClick={() => onNavigate('categories')}>Categories</button>
      <button type="button" onClick={() => onNavigate('folders')}>Folders</button>
    </nav>
  );
}
